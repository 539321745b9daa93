#pragma once
// What the host tells about its processors and memory.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class HostStats {
public:
    // Load tick counters of one processor (or of all of them together).
    struct CpuTicks {
        std::uint64_t user = 0;
        std::uint64_t system = 0;
        std::uint64_t idle = 0;
        std::uint64_t nice = 0;
    };

    virtual ~HostStats() = default;
    // Counters since boot; nothing when the host cannot say.
    virtual std::optional<std::vector<CpuTicks>> cpuTicks() = 0;
    // Main memory in use, in bytes.
    virtual std::optional<std::uint64_t> memoryInUse() = 0;
    // Main memory installed, in bytes.
    virtual std::optional<std::uint64_t> memoryTotal() = 0;
    // The processor's marketing name, or the machine's model; empty when neither is known.
    virtual QString cpuName() = 0;
};
