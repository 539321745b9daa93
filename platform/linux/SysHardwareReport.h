#pragma once
// The hardware report built from /sys/class/dmi/id, /proc/cpuinfo, the memory installed as the
// sampler reads it (LinuxHostStats::installedMemory), /sys/block (NVMe drives) and /sys/class/drm
// (the first graphics card, named as the sampler names it; connected displays, eDP/LVDS/DSI being
// built in).
#include "platform/HardwareReport.h"

class SysHardwareReport : public HardwareReport {
public:
    // Roots of /sys, /proc and /usr (the PCI ID list), replaceable for tests.
    explicit SysHardwareReport(QString sys = QStringLiteral("/sys"), QString proc = QStringLiteral("/proc"),
                               QString usr = QStringLiteral("/usr"));

    QJsonObject report(const QString& dataType) override;

private:
    QJsonObject hardware() const;
    // The first DRM card with a device: its maker and name.
    void graphics(QJsonObject& o) const;
    QJsonObject drives() const;
    QJsonObject displays() const;

    QString sys_;
    QString proc_;
    QString usr_;
};
