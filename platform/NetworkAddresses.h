#pragma once
// The computer's network interfaces and their IPv4 addresses.
#include <QList>
#include <QString>

class NetworkAddresses {
public:
    struct Entry {
        QString interface;
        QString address;  // numeric form; empty for an entry without an IPv4 address
        bool up = false;
        bool loopback = false;
        // A wired or wireless card, not a tunnel, bridge or container interface.
        bool physical = false;
    };

    virtual ~NetworkAddresses() = default;
    // Every IPv4 address entry, in the order the system lists them.
    virtual QList<Entry> ipv4() const = 0;
    // The interface that carries the default route; empty when there is none.
    virtual QString defaultRouteInterface() const = 0;
};
