#pragma once
// Interface byte counters from getifaddrs' link-level entries, physical interfaces only.
#include "platform/DemMang.h"

#include <QHash>

class DemMangLinux : public DemMang {
public:
    // `gocSys` is where the network interfaces are described ("/sys/class/net").
    explicit DemMangLinux(QString gocSys = QStringLiteral("/sys/class/net"));
    std::optional<std::vector<DemGiaoDien>> doc() override;

    // Whether the interface is a wired or wireless card rather than loopback, a bridge,
    // a tunnel or a virtual pair.
    static bool laCard(const QString& gocSys, const QString& ten);

private:
    QString gocSys_;
    // The answer of laCard for each interface of the last list: it takes a few file reads and
    // does not change while the interface stays, so it is not asked again on every count.
    QHash<QString, bool> laCard_;
};
