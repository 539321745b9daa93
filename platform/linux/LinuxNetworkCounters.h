#pragma once
// Interface byte counters from getifaddrs' link-level entries, physical interfaces only.
#include "platform/DemMang.h"

#include <QHash>

class DemMangLinux : public DemMang {
public:
    // `gocSys` is where the network interfaces are described ("/sys/class/net").
    explicit DemMangLinux(QString gocSys = QStringLiteral("/sys/class/net"));
    std::optional<std::vector<DemGiaoDien>> doc() override;

private:
    QString gocSys_;
    // Whether each interface of the last list is a card: the answer takes a few file reads and
    // does not change while the interface stays, so it is not asked again on every count.
    QHash<QString, bool> laCard_;
};
