#pragma once
// IPv4 addresses from getifaddrs, each interface judged a card or not by its description in
// /sys/class/net, and the default route from /proc/net/route.
#include "platform/NetworkAddresses.h"

#include <QByteArray>

class LinuxNetworkAddresses : public NetworkAddresses {
public:
    explicit LinuxNetworkAddresses(QString routeFile = QStringLiteral("/proc/net/route"),
                                   QString sysNet = QStringLiteral("/sys/class/net"));
    QList<Entry> ipv4() const override;
    QString defaultRouteInterface() const override;

    // The interface of the usable default route with the lowest metric; empty when there is none.
    static QString defaultRouteIn(const QByteArray& routeTable);

private:
    QString routeFile_;
    QString sysNet_;
};
