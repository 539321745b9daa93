#pragma once
// What the graphics driver tells about the (first) graphics processor.
#include <QString>

#include <optional>

class GpuStats {
public:
    struct Usage {
        std::optional<double> load;         // percent, as the driver reports it
        std::optional<double> memoryInUse;  // bytes
    };

    virtual ~GpuStats() = default;
    virtual Usage usage() = 0;
    // Nothing when there is no graphics processor or it has no name.
    virtual std::optional<QString> name() = 0;
};
