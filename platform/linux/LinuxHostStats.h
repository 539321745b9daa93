#pragma once
// Host statistics from procfs: /proc/stat, /proc/meminfo, /proc/cpuinfo.
#include "platform/HostStats.h"

#include <QString>

#include <string>

class LinuxHostStats : public HostStats {
public:
    explicit LinuxHostStats(const QString& root = QStringLiteral("/"));

    std::optional<std::vector<CpuTicks>> cpuTicks() override;
    std::optional<std::uint64_t> memoryInUse() override;
    std::optional<std::uint64_t> memoryTotal() override;
    QString cpuName() override;

private:
    QString root;
    std::string statPath;
    std::string meminfoPath;
};
