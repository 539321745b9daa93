#pragma once
// Cumulative byte counters of the machine's physical network interfaces (wired and wireless).
#include <QString>

#include <optional>
#include <vector>

struct InterfaceCount {
    QString name;
    quint64 received = 0;  // bytes received since the interface came up
    quint64 sent = 0;      // bytes sent
};

class NetworkCounters {
public:
    virtual ~NetworkCounters() = default;
    // One entry per physical interface; nothing when the interface list cannot be read.
    // The counters may be narrower than 64 bits and wrap.
    virtual std::optional<std::vector<InterfaceCount>> read() = 0;
};
