#pragma once
// The first graphics card's load, memory in use and name from DRM sysfs, where its driver gives them.
#include "platform/GpuStats.h"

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
    std::string busyPath_;
    std::string vramPath_;
};
