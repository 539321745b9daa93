#pragma once
// The hardware report built from /sys/class/dmi/id, /proc/cpuinfo, the memory installed as the
// sampler reads it (LinuxHostStats::installedMemory), /sys/block (NVMe drives) and /sys/class/drm
// (the first graphics card; connected displays, eDP/LVDS/DSI being built in).
#include "platform/HardwareReport.h"

class SysHardwareReport : public HardwareReport {
public:
    // Roots of /sys and /proc, replaceable for tests.
    explicit SysHardwareReport(QString sys = QStringLiteral("/sys"), QString proc = QStringLiteral("/proc"));

    QJsonObject report(const QString& dataType) override;

private:
    QJsonObject hardware() const;
    // The first DRM card with a device: its maker and name.
    void graphics(QJsonObject& o) const;
    QJsonObject drives() const;
    QJsonObject displays() const;

    QString sys_;
    QString proc_;
};
