#pragma once
// The machine's hwmon temperature sensors presented as a System Management Controller. The
// measuring code (measure/SMC) reads temperatures the way a Mac gives them, as key records of its
// sensor controller; so that it stays one path, the readings are packed here into such records
// and unpacked again there. The records:
// "#KEY" counts the keys, CPU sensors are keys "TC..", GPU sensors keys "Tg..", all of type "flt ".
// Of each chip only the sensors that stand for its temperature become keys, chosen by their labels:
// a GPU's "edge" (else its first sensor); a CPU's "Tdie", else "Tctl", else its "Package id"
// sensors, else all its sensors (the hottest core).
#include "platform/SmcTransport.h"
#include "platform/linux/SysfsFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HwmonSmc : public SmcTransport {
public:
    // Scans `<root>/sys/class/hwmon` once; nothing when it holds no CPU or GPU temperature sensor.
    static std::unique_ptr<HwmonSmc> open(const QString& root = QStringLiteral("/"));

    std::optional<smcrecord::Record> call(const smcrecord::Record& request) override;

    struct Sensor {
        std::uint32_t key = 0;
        std::string path;  // a tempN_input file, millidegrees Celsius
    };

private:
    explicit HwmonSmc(std::vector<Sensor> sensors);

    std::vector<Sensor> sensors_;
    // Each sensor's file, kept open: read a few times every other second all day.
    std::vector<SysfsFile::Kept> files_;
};
