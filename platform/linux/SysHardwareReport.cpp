#include "platform/linux/SysHardwareReport.h"

#include "platform/linux/LinuxHostStats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString docChu(const QString& duong) {
    QFile f(duong);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(1 << 20)).trimmed();
}

QByteArray docByte(const QString& duong) {
    QFile f(duong);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(1 << 16);
}

// Firmware fills unset DMI fields with stock phrases; they name nothing.
bool coNghia(const QString& s) {
    static const QStringList rong{"to be filled by o.e.m.", "system product name", "default string", "not applicable",
                                  "not specified", "none", "system version", "o.e.m.", "type1productconfigid", "n/a"};
    return !s.isEmpty() && !rong.contains(s.toLower());
}

// Decimal units with up to two decimals, like the platform's own disk sizes ("1 TB", "500.11 GB").
QString coDia(double byte) {
    const bool tb = byte >= 1e12;
    const double x = std::round(byte / (tb ? 1e12 : 1e9) * 100.0) / 100.0;
    QString s = QString::number(x, 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s + (tb ? " TB" : " GB");
}

// The monitor name descriptor (tag 0xFC) of an EDID block.
QString tenEdid(const QByteArray& edid) {
    if (edid.size() < 128) return {};
    for (int o = 54; o <= 108; o += 18) {
        const auto* b = reinterpret_cast<const unsigned char*>(edid.constData()) + o;
        if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0xFC) {
            QByteArray ten(reinterpret_cast<const char*>(b + 5), 13);
            const qsizetype het = ten.indexOf('\n');
            if (het >= 0) ten.truncate(het);
            return QString::fromLatin1(ten).trimmed();
        }
    }
    return {};
}

// Connector and device names in the kernel's order: numbers compared by value (DP-2 before DP-10),
// whatever the locale.
QString khoaSapXep(const QString& s) {
    static const QRegularExpression so(QStringLiteral("\\d+"));
    QString kq;
    qsizetype truoc = 0;
    for (auto it = so.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        kq += s.mid(truoc, m.capturedStart() - truoc) + m.captured().rightJustified(10, QLatin1Char('0'));
        truoc = m.capturedEnd();
    }
    return kq + s.mid(truoc);
}

QStringList sapXep(QStringList ds) {
    std::sort(ds.begin(), ds.end(), [](const QString& a, const QString& b) { return khoaSapXep(a) < khoaSapXep(b); });
    return ds;
}

QJsonObject goi(const QString& loai, const QJsonArray& mang) {
    return QJsonObject{{loai, mang}};
}

}  // namespace

SysHardwareReport::SysHardwareReport(QString sys, QString proc) : sys_(std::move(sys)), proc_(std::move(proc)) {}

QJsonObject SysHardwareReport::report(const QString& dataType) {
    if (dataType == QLatin1String("SPHardwareDataType")) return phanCung();
    if (dataType == QLatin1String("SPNVMeDataType")) return oCung();
    if (dataType == QLatin1String("SPDisplaysDataType")) return manHinh();
    return {};
}

QJsonObject SysHardwareReport::phanCung() const {
    QJsonObject o;
    const QString dmi = sys_ + "/class/dmi/id/";
    const QString sanPham = docChu(dmi + "product_name");
    const QString bo = docChu(dmi + "board_name");
    if (coNghia(sanPham)) o["machine_name"] = sanPham;
    else if (coNghia(bo)) o["machine_name"] = bo;
    if (coNghia(sanPham) && coNghia(bo) && bo != sanPham) o["machine_model"] = bo;
    const QString hangMay = docChu(dmi + "sys_vendor");
    if (coNghia(hangMay)) o["machine_vendor"] = hangMay;
    bool soVo = false;
    const int vo = docChu(dmi + "chassis_type").toInt(&soVo);
    // Laptop, notebook, portable, sub-notebook, convertible, detachable.
    if (soVo) o["chassis_portable"] = QList<int>{8, 9, 10, 14, 31, 32}.contains(vo);

    int soLoi = 0;
    QString chip;
    QString phanCungArm;
    QString hangChip;
    for (const QString& dong : docChu(proc_ + "/cpuinfo").split(QLatin1Char('\n'))) {
        const qsizetype hai = dong.indexOf(QLatin1Char(':'));
        if (hai < 0) continue;
        const QString khoa = dong.left(hai).trimmed();
        const QString gt = dong.mid(hai + 1).trimmed();
        if (khoa == QLatin1String("processor")) ++soLoi;
        else if (chip.isEmpty() && (khoa == QLatin1String("model name") || khoa == QLatin1String("cpu model"))) chip = gt;
        else if (phanCungArm.isEmpty() && (khoa == QLatin1String("Hardware") || khoa == QLatin1String("Model"))) phanCungArm = gt;
        else if (hangChip.isEmpty() && khoa == QLatin1String("vendor_id")) hangChip = gt;
    }
    if (hangChip == QLatin1String("GenuineIntel")) hangChip = QStringLiteral("Intel");
    else if (hangChip == QLatin1String("AuthenticAMD")) hangChip = QStringLiteral("AMD");
    if (hangChip.isEmpty()) {
        const QString tu = chip.section(QLatin1Char(' '), 0, 0).remove(QStringLiteral("(R)"));
        if (tu == QLatin1String("Intel") || tu == QLatin1String("AMD")) hangChip = tu;
    }
    // Always present, empty when unknown: it marks the report as a PC's.
    o["cpu_vendor"] = hangChip;
    if (chip.isEmpty()) chip = phanCungArm;
    if (!chip.isEmpty()) o["chip_type"] = chip;
    if (soLoi > 0) o["number_processors"] = "proc " + QString::number(soLoi);

    if (const auto bytes = LinuxHostStats::installedMemory(sys_, proc_); bytes && *bytes > 0) {
        // Whole gigabytes, rounded up: where only the kernel's total is known it falls just short
        // of the fitted size.
        const double gib = static_cast<double>(*bytes) / (1024.0 * 1024.0 * 1024.0);
        o["physical_memory"] = QString::number(static_cast<qint64>(std::ceil(gib))) + " GB";
    }
    doHoa(o);
    return goi(QStringLiteral("SPHardwareDataType"), QJsonArray{o});
}

void SysHardwareReport::doHoa(QJsonObject& o) const {
    static const QRegularExpression the(QStringLiteral("^card\\d+$"));
    static const QHash<QString, QString> hang{{"0x1002", "AMD"}, {"0x10de", "NVIDIA"}, {"0x8086", "Intel"}};
    const QStringList ten = sapXep(QDir(sys_ + "/class/drm").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System));
    for (const QString& t : ten) {
        const QString thietBi = sys_ + "/class/drm/" + t + "/device";
        if (!the.match(t).hasMatch() || !QFileInfo(thietBi).isDir()) continue;
        const QString hangGpu = hang.value(docChu(thietBi + "/vendor").toLower());
        const QString tenGpu = docChu(thietBi + "/product_name");
        if (!hangGpu.isEmpty()) o["gpu_vendor"] = hangGpu;
        if (coNghia(tenGpu)) o["gpu_name"] = tenGpu;
        else if (!hangGpu.isEmpty()) o["gpu_name"] = hangGpu + " GPU";
        return;
    }
}

QJsonObject SysHardwareReport::oCung() const {
    static const QRegularExpression nvme(QStringLiteral("^nvme\\d+n\\d+$"));
    QJsonArray o;
    const QStringList ten = sapXep(QDir(sys_ + "/block").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System));
    for (const QString& t : ten) {
        if (!nvme.match(t).hasMatch()) continue;
        const QString thuMuc = sys_ + "/block/" + t;
        QJsonObject d;
        const QString model = docChu(thuMuc + "/device/model");
        if (!model.isEmpty()) d["_name"] = model;
        bool so = false;
        const double sector = docChu(thuMuc + "/size").toDouble(&so);
        if (so && sector > 0) d["size"] = coDia(sector * 512.0);
        o.append(d);
    }
    return goi(QStringLiteral("SPNVMeDataType"), QJsonArray{QJsonObject{{"_items", o}}});
}

QJsonObject SysHardwareReport::manHinh() const {
    static const QRegularExpression dau(QStringLiteral("^card\\d+-(.+)$"));
    QJsonArray man;
    const QStringList ten = sapXep(QDir(sys_ + "/class/drm").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System));
    for (const QString& t : ten) {
        const auto m = dau.match(t);
        if (!m.hasMatch()) continue;
        const QString thuMuc = sys_ + "/class/drm/" + t;
        if (docChu(thuMuc + "/status") != QLatin1String("connected")) continue;
        const QString cong = m.captured(1);
        QJsonObject d;
        const QString tenMan = tenEdid(docByte(thuMuc + "/edid"));
        if (!tenMan.isEmpty()) d["_name"] = tenMan;
        if (cong.startsWith(QLatin1String("eDP")) || cong.startsWith(QLatin1String("LVDS")) || cong.startsWith(QLatin1String("DSI")))
            d["spdisplays_connection_type"] = QStringLiteral("spdisplays_internal");
        man.append(d);
    }
    return goi(QStringLiteral("SPDisplaysDataType"), QJsonArray{QJsonObject{{"spdisplays_ndrvs", man}}});
}
