#pragma once
// The machine's hardware report, one data type at a time, in the structure of the macOS
// profiler's JSON: { "<data type>": [ { ... }, ... ] }. Data types used:
//   "SPHardwareDataType": machine_name, machine_model, chip_type | cpu_type, number_processors,
//                          physical_memory; a PC report carries cpu_vendor (empty text when
//                          unknown) and may add machine_vendor, chassis_portable (a boolean),
//                          gpu_name, gpu_vendor
//   "SPNVMeDataType":     [ { "_items": [ { "_name", "size" }, ... ] } ]
//   "SPDisplaysDataType": [ { "spdisplays_ndrvs": [ { "_name", "spdisplays_connection_type" } ] } ]
// May block (reads files or runs tools); safe to call from any thread.
#include <QJsonObject>
#include <QString>

class HardwareReport {
public:
    virtual ~HardwareReport() = default;
    // The report; an empty object when it cannot be made.
    virtual QJsonObject report(const QString& dataType) = 0;
};
