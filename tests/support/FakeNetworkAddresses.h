#pragma once
// Network interfaces as listed, with a chosen default-route interface.
#include "platform/NetworkAddresses.h"

#include <mutex>

// The list may be changed while a worker reads it.
class FakeNetworkAddresses : public NetworkAddresses {
public:
    QString defaultRoute;

    FakeNetworkAddresses() = default;
    FakeNetworkAddresses(const FakeNetworkAddresses& other)
        : defaultRoute(other.defaultRoute), entries_(other.ipv4()) {}
    FakeNetworkAddresses& operator=(const FakeNetworkAddresses& other) {
        if (this == &other) return *this;
        defaultRoute = other.defaultRoute;
        const QList<Entry> entries = other.ipv4();
        const std::lock_guard lock(lock_);
        entries_ = entries;
        return *this;
    }

    // A wired or wireless card, up and not a loopback unless said otherwise.
    FakeNetworkAddresses& add(const QString& interface, const QString& address, bool up = true, bool loopback = false) {
        const std::lock_guard lock(lock_);
        entries_.append({interface, address, up, loopback, true});
        return *this;
    }
    // A tunnel, bridge or container interface that is up.
    FakeNetworkAddresses& addVirtual(const QString& interface, const QString& address) {
        const std::lock_guard lock(lock_);
        entries_.append({interface, address, true, false, false});
        return *this;
    }
    // One card in place of everything listed before, in one step.
    void replaceWith(const QString& interface, const QString& address) {
        const std::lock_guard lock(lock_);
        entries_ = {{interface, address, true, false, true}};
    }

    QList<Entry> ipv4() const override {
        const std::lock_guard lock(lock_);
        return entries_;
    }
    QString defaultRouteInterface() const override { return defaultRoute; }

private:
    mutable std::mutex lock_;
    QList<Entry> entries_;
};
