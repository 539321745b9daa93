#pragma once
// The first graphics card's load, memory in use and name from DRM sysfs, where its driver gives them.
#include "platform/GpuStats.h"
#include "platform/linux/SysfsFile.h"

#include <optional>

#include <QString>

#include <string>

class LinuxGpuStats : public GpuStats {
public:
    // Picks the card once: the first one whose driver reports statistics, else the first one.
    explicit LinuxGpuStats(const QString& root = QStringLiteral("/"));

    Usage usage() override;
    std::optional<QString> name() override;

private:
    QString root_;
    QString device_;  // the chosen card's device folder; empty without a card
    // Read every other second all day: kept open.
    std::optional<SysfsFile::Kept> busy_;
    std::optional<SysfsFile::Kept> vram_;
};
