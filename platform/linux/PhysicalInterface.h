#pragma once
// Telling a wired or wireless card from loopback, bridges, tunnels and container or virtual-machine
// links, by the interface's name and its description under /sys/class/net.
#include <QString>

namespace PhysicalInterface {

// Whether the interface `name`, described under `sysNet` ("/sys/class/net"), is a physical card.
bool is(const QString& sysNet, const QString& name);

}  // namespace PhysicalInterface
