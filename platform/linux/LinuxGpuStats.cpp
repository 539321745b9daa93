/*
 * Chooses one graphics card at construction and answers later calls from that card's sysfs device
 * folder. The constructor fills the device path and both kept files together, so an empty path
 * also means the kept files do not exist; usage() and name() therefore test the path before
 * anything else. Load and memory are read afresh on each usage() call.
 */
#include "platform/linux/LinuxGpuStats.h"

#include "platform/linux/PciIds.h"
#include "platform/linux/SysfsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

LinuxGpuStats::LinuxGpuStats(const QString& r) : root_(r) {
    const QDir drm(root_ + QStringLiteral("/sys/class/drm"));
    // Anchored at both ends: "card0" passes, while a connector such as "card0-HDMI-A-1" does not.
    static const QRegularExpression card(QStringLiteral("^card(\\d+)$"));
    QStringList cards;
    for (const QString& entry : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (card.match(entry).hasMatch()) cards.append(entry);
    // Compares the numbers after "card", so card2 comes before card10; sorting as text would
    // reverse them.
    std::sort(cards.begin(), cards.end(),
              [](const QString& a, const QString& b) { return a.mid(4).toInt() < b.mid(4).toInt(); });
    QStringList devices;
    for (const QString& c : cards) {
        const QString d = drm.filePath(c) + QStringLiteral("/device");
        if (QFileInfo(d).isDir()) devices.append(d);
    }
    // Hybrid machines often list the integrated card first, without statistics.
    const auto reports = std::find_if(devices.begin(), devices.end(), [](const QString& d) {
        // Either file is enough to prefer a card, so one of the two may still be missing later.
        return QFileInfo::exists(d + QStringLiteral("/gpu_busy_percent")) ||
               QFileInfo::exists(d + QStringLiteral("/mem_info_vram_used"));
    });
    if (reports != devices.end())
        device_ = *reports;
    else if (!devices.isEmpty())
        device_ = devices.front();
    if (device_.isEmpty()) return;
    busy_.emplace((device_ + QStringLiteral("/gpu_busy_percent")).toStdString());
    vram_.emplace((device_ + QStringLiteral("/mem_info_vram_used")).toStdString());
}

GpuStats::Usage LinuxGpuStats::usage() {
    Usage u;
    if (device_.isEmpty()) return u;
    // A missing or negative reading leaves its field as Usage initialises it, without affecting
    // the other one.
    if (auto busy = busy_->readInt(); busy && *busy >= 0) u.load = static_cast<double>(*busy);
    if (auto used = vram_->readInt(); used && *used >= 0) u.memoryInUse = static_cast<double>(*used);
    return u;
}

// Goes from the most specific source to the least: the card's own product name, the PCI ID lookup,
// then the driver, where "DRIVER=amdgpu" gives "amdgpu".
std::optional<QString> LinuxGpuStats::name() {
    if (device_.isEmpty()) return std::nullopt;
    if (QString product = SysfsFile::textOf(device_ + QStringLiteral("/product_name")); !product.isEmpty())
        return product;
    if (QString known =
            PciIds::deviceName(root_ + QStringLiteral("/usr"), PciIds::id(device_ + QStringLiteral("/vendor")),
                               PciIds::id(device_ + QStringLiteral("/device")));
        !known.isEmpty())
        return known;
    // At least the driver, which tells the maker.
    for (const QString& line : SysfsFile::textOf(device_ + QStringLiteral("/uevent")).split(u'\n'))
        if (line.startsWith(QLatin1String("DRIVER=")) && line.size() > 7) return line.mid(7);
    return std::nullopt;
}
