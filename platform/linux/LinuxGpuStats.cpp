#include "platform/linux/LinuxGpuStats.h"

#include "platform/linux/SysfsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// "0x1002" -> "1002", the form the PCI ID list uses.
QString pciId(const QString& path) {
    QString id = SysfsFile::textOf(path).toLower();
    if (id.startsWith(QLatin1String("0x"))) id = id.mid(2);
    return id.size() == 4 ? id : QString();
}

// The device's name in the system's PCI ID list, when one is installed.
QString pciName(const QString& root, const QString& vendor, const QString& device) {
    for (const char* list : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}) {
        QFile file(root + QLatin1String(list));
        if (!file.open(QIODevice::ReadOnly)) continue;
        bool inVendor = false;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
            if (line[0] != '\t') {
                if (inVendor) break;
                inVendor = line.startsWith(vendor.toLatin1() + ' ');
            } else if (inVendor && line.size() > 1 && line[1] != '\t' && line.mid(1).startsWith(device.toLatin1() + ' ')) {
                return QString::fromUtf8(line.mid(1 + device.size())).trimmed();
            }
        }
    }
    return {};
}

}  // namespace

LinuxGpuStats::LinuxGpuStats(const QString& r) : root_(r) {
    const QDir drm(root_ + QStringLiteral("/sys/class/drm"));
    static const QRegularExpression card(QStringLiteral("^card(\\d+)$"));
    QStringList cards;
    for (const QString& entry : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (card.match(entry).hasMatch()) cards.append(entry);
    std::sort(cards.begin(), cards.end(),
              [](const QString& a, const QString& b) { return a.mid(4).toInt() < b.mid(4).toInt(); });
    QStringList devices;
    for (const QString& c : cards) {
        const QString d = drm.filePath(c) + QStringLiteral("/device");
        if (QFileInfo(d).isDir()) devices.append(d);
    }
    // Hybrid machines often list the integrated card first, without statistics.
    const auto reports = std::find_if(devices.begin(), devices.end(), [](const QString& d) {
        return QFileInfo::exists(d + QStringLiteral("/gpu_busy_percent")) ||
               QFileInfo::exists(d + QStringLiteral("/mem_info_vram_used"));
    });
    if (reports != devices.end()) device_ = *reports;
    else if (!devices.isEmpty()) device_ = devices.front();
    if (device_.isEmpty()) return;
    busyPath_ = (device_ + QStringLiteral("/gpu_busy_percent")).toStdString();
    vramPath_ = (device_ + QStringLiteral("/mem_info_vram_used")).toStdString();
}

GpuStats::Usage LinuxGpuStats::usage() {
    Usage u;
    if (device_.isEmpty()) return u;
    if (auto busy = SysfsFile::readInt(busyPath_); busy && *busy >= 0) u.load = static_cast<double>(*busy);
    if (auto used = SysfsFile::readInt(vramPath_); used && *used >= 0) u.memoryInUse = static_cast<double>(*used);
    return u;
}

std::optional<QString> LinuxGpuStats::name() {
    if (device_.isEmpty()) return std::nullopt;
    if (QString product = SysfsFile::textOf(device_ + QStringLiteral("/product_name")); !product.isEmpty()) return product;
    const QString vendor = pciId(device_ + QStringLiteral("/vendor"));
    const QString id = pciId(device_ + QStringLiteral("/device"));
    if (!vendor.isEmpty() && !id.isEmpty())
        if (QString known = pciName(root_, vendor, id); !known.isEmpty()) return known;
    // At least the driver, which tells the maker.
    for (const QString& line : SysfsFile::textOf(device_ + QStringLiteral("/uevent")).split(u'\n'))
        if (line.startsWith(QLatin1String("DRIVER=")) && line.size() > 7) return line.mid(7);
    return std::nullopt;
}
