#pragma once
// Network interfaces as listed, with a chosen default-route interface.
#include "platform/NetworkAddresses.h"

class FakeNetworkAddresses : public NetworkAddresses {
public:
    QList<Entry> entries;
    QString defaultRoute;

    // A wired or wireless card, up and not a loopback unless said otherwise.
    FakeNetworkAddresses& add(const QString& interface, const QString& address, bool up = true,
                              bool loopback = false) {
        entries.append({interface, address, up, loopback, true});
        return *this;
    }
    // A tunnel, bridge or container interface that is up.
    FakeNetworkAddresses& addVirtual(const QString& interface, const QString& address) {
        entries.append({interface, address, true, false, false});
        return *this;
    }

    QList<Entry> ipv4() const override { return entries; }
    QString defaultRouteInterface() const override { return defaultRoute; }
};
