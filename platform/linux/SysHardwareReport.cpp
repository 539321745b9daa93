/*
 * Answers a request for one data type by reading small text files under the given roots anew and
 * packing what they say into the JSON shape of the macOS system report. The dispatcher picks one
 * of three builders; the hardware one also has the graphics step write into its object. File reads
 * give empty text on failure, and the builders leave out a key whose source is empty or a stock
 * phrase, so absent keys mean "unknown". Folder entries are put in numeric order first, which
 * decides which card counts as the first and how drives and displays are listed.
 */
#include "platform/linux/SysHardwareReport.h"

#include "platform/linux/LinuxHostStats.h"
#include "platform/linux/PciIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// At most 1 MiB is read. A file that cannot be opened gives the same empty text as an empty one,
// so callers need only one test for both.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(1 << 20)).trimmed();
}

// Left untrimmed, as an EDID is binary and its offsets must stay put.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(1 << 16);
}

// Firmware fills unset DMI fields with stock phrases; they name nothing.
bool meaningful(const QString& s) {
    // Compared whole and in lower case, so a new entry must be written in lower case to match. A
    // name that merely contains one of these phrases still counts as meaningful.
    static const QStringList placeholders{"to be filled by o.e.m.", "system product name",
                                          "default string",         "not applicable",
                                          "not specified",          "none",
                                          "system version",         "o.e.m.",
                                          "type1productconfigid",   "n/a"};
    return !s.isEmpty() && !placeholders.contains(s.toLower());
}

// Decimal units with up to two decimals, like the platform's own disk sizes ("1 TB", "500.11 GB").
QString diskSize(double byte) {
    // The unit is chosen before rounding, so 999,999,000,000 bytes comes out as "1000 GB", not "1
    // TB".
    const bool terabytes = byte >= 1e12;
    const double x = std::round(byte / (terabytes ? 1e12 : 1e9) * 100.0) / 100.0;
    // Two decimals are always printed, so the point stops the zero stripping: "500.00" shrinks to
    // "500." and then "500", keeping the zeros of the whole number.
    QString s = QString::number(x, 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s + (terabytes ? " TB" : " GB");
}

// The monitor name descriptor (tag 0xFC) of an EDID block.
QString edidName(const QByteArray& edid) {
    if (edid.size() < 128) return {};
    // Four 18-byte descriptors start at 54, 72, 90 and 108; the last ends at byte 125, within the
    // 128 checked above.
    for (int o = 54; o <= 108; o += 18) {
        const auto* b = reinterpret_cast<const unsigned char*>(edid.constData()) + o;
        if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0xFC) {
            // The text field is 13 bytes. A shorter name ends in a line feed followed by padding,
            // which is cut off; a name of the full 13 has no line feed.
            QByteArray name(reinterpret_cast<const char*>(b + 5), 13);
            const qsizetype end = name.indexOf('\n');
            if (end >= 0) name.truncate(end);
            return QString::fromLatin1(name).trimmed();
        }
    }
    return {};
}

// Connector and device names in the kernel's order: numbers compared by value (DP-2 before DP-10),
// whatever the locale.
QString sortKey(const QString& s) {
    // Each run of digits is padded to ten places, so plain text order equals numeric order: "DP-2"
    // becomes "DP-0000000002" and sorts before "DP-0000000010".
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QString result;
    qsizetype last = 0;
    for (auto it = number.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        result += s.mid(last, m.capturedStart() - last) + m.captured().rightJustified(10, QLatin1Char('0'));
        last = m.capturedEnd();
    }
    return result + s.mid(last);
}

QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return sortKey(a) < sortKey(b); });
    return list;
}

QJsonObject wrap(const QString& dataType, const QJsonArray& items) {
    return QJsonObject{{dataType, items}};
}

}  // namespace

SysHardwareReport::SysHardwareReport(QString sys, QString proc, QString usr)
    : sys_(std::move(sys)), proc_(std::move(proc)), usr_(std::move(usr)) {}

// A type other than these three gives an empty object, without even the key that wrap adds.
QJsonObject SysHardwareReport::report(const QString& dataType) {
    if (dataType == QLatin1String("SPHardwareDataType")) return hardware();
    if (dataType == QLatin1String("SPNVMeDataType")) return drives();
    if (dataType == QLatin1String("SPDisplaysDataType")) return displays();
    return {};
}

QJsonObject SysHardwareReport::hardware() const {
    QJsonObject o;
    const QString dmi = sys_ + "/class/dmi/id/";
    const QString product = readText(dmi + "product_name");
    const QString board = readText(dmi + "board_name");
    if (meaningful(product))
        o["machine_name"] = product;
    else if (meaningful(board))
        o["machine_name"] = board;
    // The board is given as the model only when the product name already serves as the machine
    // name and differs from it, so one string is not shown twice.
    if (meaningful(product) && meaningful(board) && board != product) o["machine_model"] = board;
    const QString maker = readText(dmi + "sys_vendor");
    if (meaningful(maker)) o["machine_vendor"] = maker;
    bool isChassis = false;
    // Missing or non-numeric text fails the conversion, and the key is then left out rather than
    // set to false.
    const int chassis = readText(dmi + "chassis_type").toInt(&isChassis);
    // Laptop, notebook, portable, sub-notebook, convertible, detachable.
    if (isChassis) o["chassis_portable"] = QList<int>{8, 9, 10, 14, 31, 32}.contains(chassis);

    int cores = 0;
    QString chip;
    QString armHardware;
    QString cpuVendor;
    // The first value found for a field wins, since the blocks repeat per processor. Keys are
    // compared with case, so the x86 "model" number is not taken for the "Model" line of an ARM
    // board.
    for (const QString& line : readText(proc_ + "/cpuinfo").split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("processor"))
            ++cores;
        else if (chip.isEmpty() && (key == QLatin1String("model name") || key == QLatin1String("cpu model")))
            chip = value;
        else if (armHardware.isEmpty() && (key == QLatin1String("Hardware") || key == QLatin1String("Model")))
            armHardware = value;
        else if (cpuVendor.isEmpty() && key == QLatin1String("vendor_id"))
            cpuVendor = value;
    }
    // Other vendor ids pass through unchanged.
    if (cpuVendor == QLatin1String("GenuineIntel"))
        cpuVendor = QStringLiteral("Intel");
    else if (cpuVendor == QLatin1String("AuthenticAMD"))
        cpuVendor = QStringLiteral("AMD");
    // Without a vendor_id line the maker is taken from the model name: "Intel(R) Core(TM)" gives
    // "Intel". This comes before the chip falls back to the board's hardware line, so that text is
    // not searched for a maker.
    if (cpuVendor.isEmpty()) {
        const QString firstWord = chip.section(QLatin1Char(' '), 0, 0).remove(QStringLiteral("(R)"));
        if (firstWord == QLatin1String("Intel") || firstWord == QLatin1String("AMD")) cpuVendor = firstWord;
    }
    // Always present, empty when unknown: it marks the report as a PC's.
    o["cpu_vendor"] = cpuVendor;
    if (chip.isEmpty()) chip = armHardware;
    if (!chip.isEmpty()) o["chip_type"] = chip;
    // The kernel lists one "processor" line per logical processor, so eight cores with two threads
    // each give "proc 16".
    if (cores > 0) o["number_processors"] = "proc " + QString::number(cores);

    if (const auto bytes = LinuxHostStats::installedMemory(sys_, proc_); bytes && *bytes > 0) {
        // Whole gigabytes, rounded up: where only the kernel's total is known it falls just short
        // of the fitted size.
        const double gib = static_cast<double>(*bytes) / (1024.0 * 1024.0 * 1024.0);
        // For example, 31.2 GiB is reported as "32 GB".
        o["physical_memory"] = QString::number(static_cast<qint64>(std::ceil(gib))) + " GB";
    }
    graphics(o);
    return wrap(QStringLiteral("SPHardwareDataType"), QJsonArray{o});
}

void SysHardwareReport::graphics(QJsonObject& o) const {
    // Anchored at both ends, so that connectors such as "card0-DP-1", which sit in the same
    // folder, are not taken for cards.
    static const QRegularExpression card(QStringLiteral("^card\\d+$"));
    static const QHash<QString, QString> vendors{{"0x1002", "AMD"}, {"0x10de", "NVIDIA"}, {"0x8086", "Intel"}};
    const QStringList names =
        sorted(QDir(sys_ + "/class/drm").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System));
    for (const QString& t : names) {
        const QString device = sys_ + "/class/drm/" + t + "/device";
        if (!card.match(t).hasMatch() || !QFileInfo(device).isDir()) continue;
        // The ids in the table are lower case, hence the conversion; an unlisted maker gives an
        // empty string.
        const QString gpuVendor = vendors.value(readText(device + "/vendor").toLower());
        QString gpuName = readText(device + "/product_name");
        if (!meaningful(gpuName))
            gpuName = PciIds::deviceName(usr_, PciIds::id(device + "/vendor"), PciIds::id(device + "/device"));
        if (!gpuVendor.isEmpty()) o["gpu_vendor"] = gpuVendor;
        if (meaningful(gpuName))
            o["gpu_name"] = gpuName;
        else if (!gpuVendor.isEmpty())
            o["gpu_name"] = gpuVendor + " GPU";
        // The search ends at the first card with a device even if nothing could be named, so a
        // second card cannot overwrite or mix with its keys.
        return;
    }
}

QJsonObject SysHardwareReport::drives() const {
    // Matches whole namespaces such as "nvme0n1", but neither a partition ("nvme0n1p1") nor a
    // multipath entry ("nvme0c0n1").
    static const QRegularExpression nvme(QStringLiteral("^nvme\\d+n\\d+$"));
    QJsonArray o;
    const QStringList names = sorted(QDir(sys_ + "/block").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System));
    for (const QString& t : names) {
        if (!nvme.match(t).hasMatch()) continue;
        const QString folder = sys_ + "/block/" + t;
        QJsonObject d;
        const QString model = readText(folder + "/device/model");
        if (!model.isEmpty()) d["_name"] = model;
        bool ok = false;
        // The kernel gives this size in units of 512 bytes whatever the drive's own sector size:
        // 1953525168 units are 1000204886016 bytes, shown as "1 TB".
        const double sector = readText(folder + "/size").toDouble(&ok);
        if (ok && sector > 0) d["size"] = diskSize(sector * 512.0);
        // Added even when model and size are unknown, so the list still has one entry per drive.
        o.append(d);
    }
    return wrap(QStringLiteral("SPNVMeDataType"), QJsonArray{QJsonObject{{"_items", o}}});
}

QJsonObject SysHardwareReport::displays() const {
    // The part after the card number is the port: "card0-eDP-1" gives "eDP-1". The card's own
    // entry has no dash and is passed over.
    static const QRegularExpression connector(QStringLiteral("^card\\d+-(.+)$"));
    QJsonArray list;
    const QStringList names =
        sorted(QDir(sys_ + "/class/drm").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System));
    for (const QString& t : names) {
        const auto m = connector.match(t);
        if (!m.hasMatch()) continue;
        const QString folder = sys_ + "/class/drm/" + t;
        // The whole word must match, because "disconnected" contains it too.
        if (readText(folder + "/status") != QLatin1String("connected")) continue;
        const QString port = m.captured(1);
        QJsonObject d;
        const QString displayName = edidName(readBytes(folder + "/edid"));
        if (!displayName.isEmpty()) d["_name"] = displayName;
        if (port.startsWith(QLatin1String("eDP")) || port.startsWith(QLatin1String("LVDS")) ||
            port.startsWith(QLatin1String("DSI")))
            d["spdisplays_connection_type"] = QStringLiteral("spdisplays_internal");
        // A connected display without a readable name is still listed, with no "_name".
        list.append(d);
    }
    return wrap(QStringLiteral("SPDisplaysDataType"), QJsonArray{QJsonObject{{"spdisplays_ndrvs", list}}});
}
