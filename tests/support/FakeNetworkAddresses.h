#pragma once
// Network interfaces as listed, with a chosen default-route interface.
#include "platform/NetworkAddresses.h"

class FakeNetworkAddresses : public NetworkAddresses {
public:
    QList<Entry> entries;
    QString defaultRoute;

    // An interface that is up and not a loopback.
    FakeNetworkAddresses& add(const QString& interface, const QString& address, bool up = true,
                              bool loopback = false) {
        entries.append({interface, address, up, loopback});
        return *this;
    }

    QList<Entry> ipv4() const override { return entries; }
    QString defaultRouteInterface() const override { return defaultRoute; }
};
