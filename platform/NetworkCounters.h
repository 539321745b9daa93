#pragma once
// Cumulative byte counters of the machine's physical network interfaces (wired and wireless).
#include <QString>

#include <optional>
#include <vector>

struct DemGiaoDien {
    QString ten;
    quint64 vao = 0;  // bytes received since the interface came up
    quint64 ra = 0;   // bytes sent
};

class DemMang {
public:
    virtual ~DemMang() = default;
    // One entry per physical interface; nothing when the interface list cannot be read.
    // The counters may be narrower than 64 bits and wrap.
    virtual std::optional<std::vector<DemGiaoDien>> doc() = 0;
};
