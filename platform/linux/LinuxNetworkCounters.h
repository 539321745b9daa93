#pragma once
// Interface byte counters from getifaddrs' link-level entries, physical interfaces only.
#include "platform/NetworkCounters.h"

#include <QHash>

class LinuxNetworkCounters : public NetworkCounters {
public:
    // `sysNet` is where the network interfaces are described ("/sys/class/net").
    explicit LinuxNetworkCounters(QString sysNet = QStringLiteral("/sys/class/net"));
    std::optional<std::vector<InterfaceCount>> read() override;

private:
    QString sysNet_;
    // Whether each interface of the last list is a card: the answer takes a few file reads and
    // does not change while the interface stays, so it is not asked again on every count.
    QHash<QString, bool> isCard_;
};
