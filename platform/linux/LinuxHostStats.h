#pragma once
// Host statistics from procfs (/proc/stat, /proc/meminfo, /proc/cpuinfo) and the memory blocks in sysfs.
#include "platform/HostStats.h"
#include "platform/linux/SysfsFile.h"

#include <QString>

#include <string>

class LinuxHostStats : public HostStats {
public:
    explicit LinuxHostStats(const QString& root = QStringLiteral("/"));

    std::optional<std::vector<CpuTicks>> cpuTicks() override;
    std::optional<std::uint64_t> memoryInUse() override;
    std::optional<std::uint64_t> memoryTotal() override;
    QString cpuName() override;

    // Main memory installed, in bytes: the online memory blocks under
    // `<sys>/devices/system/memory` times their size; MemTotal of `<proc>/meminfo`, which leaves out
    // what firmware and the kernel keep, only where the blocks are not described.
    static std::optional<std::uint64_t> installedMemory(const QString& sys, const QString& proc);

private:
    QString root_;
    // Read every other second all day: kept open.
    SysfsFile::Kept stat_;
    SysfsFile::Kept meminfo_;
};
