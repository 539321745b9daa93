#pragma once
// Interface byte counters from the kernel's device table ("/proc/net/dev"), physical interfaces only.
#include "platform/NetworkCounters.h"
#include "platform/linux/SysfsFile.h"

#include <QByteArray>
#include <QHash>

#include <optional>

class LinuxNetworkCounters : public NetworkCounters {
public:
    // `sysNet` is where the network interfaces are described ("/sys/class/net"), `devTable` the
    // kernel's table of per-interface counters.
    explicit LinuxNetworkCounters(QString sysNet = QStringLiteral("/sys/class/net"),
                                  QString devTable = QStringLiteral("/proc/net/dev"));
    std::optional<std::vector<InterfaceCount>> read() override;

private:
    QString sysNet_;
    SysfsFile::Kept devTable_;
    // Whether each interface of the last list is a card: the answer takes a few file reads and
    // does not change while the interface stays, so it is not asked again on every count.
    QHash<QString, bool> isCard_;
};
