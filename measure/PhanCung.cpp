#include "measure/PhanCung.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// The report for one data type; empty unless every value is an array of objects.
QJsonObject chay(HardwareReport& bao, const QString& loai) {
    const QJsonObject o = bao.report(loai);
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it->isArray()) return {};
        for (const auto& v : it->toArray())
            if (!v.isObject()) return {};
    }
    return o;
}

QJsonObject dauTien(const QJsonObject& o, const QString& khoa) {
    const QJsonArray a = o.value(khoa).toArray();
    return a.isEmpty() ? QJsonObject() : a.first().toObject();
}

std::optional<QString> chu(const QJsonObject& o, const QString& khoa) {
    const QJsonValue v = o.value(khoa);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// An array of objects only; anything else counts as missing.
std::optional<QList<QJsonObject>> mang(const QJsonObject& o, const QString& khoa) {
    const QJsonValue v = o.value(khoa);
    if (!v.isArray()) return std::nullopt;
    QList<QJsonObject> ds;
    for (const auto& x : v.toArray()) {
        if (!x.isObject()) return std::nullopt;
        ds.append(x.toObject());
    }
    return ds;
}

// Blanks and tabs only, as the model line may legitimately hold other characters.
QString catKhoang(const QString& s) {
    qsizetype dau = 0, cuoi = s.size();
    const auto khoang = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (dau < cuoi && khoang(s[dau])) ++dau;
    while (cuoi > dau && khoang(s[cuoi - 1])) --cuoi;
    return s.mid(dau, cuoi - dau);
}

const QString apple = QStringLiteral("Apple");
// Keys only a PC's report carries.
constexpr std::array<const char*, 5> pcKhoa{"machine_vendor", "cpu_vendor", "chassis_portable", "gpu_name",
                                            "gpu_vendor"};
const QString cham = QString::fromUtf8(" · ");

}  // namespace

namespace PhanCung {

KetQua doc(HardwareReport& bao) {
    KetQua kq;

    const QJsonObject hw =
        dauTien(chay(bao, QStringLiteral("SPHardwareDataType")), QStringLiteral("SPHardwareDataType"));
    // A PC's report names its makers and parts; a Mac's leaves them out. Any of those keys marks
    // a PC, whose parts are never said to be Apple's, whatever the report leaves out.
    const bool laPc =
        std::any_of(pcKhoa.begin(), pcKhoa.end(), [&](const char* k) { return hw.contains(QLatin1String(k)); });
    // A PC without firmware tables has no name for itself: it is not called a Mac.
    const QString ten = chu(hw, "machine_name").value_or(laPc ? QString() : QStringLiteral("Mac"));
    const QString maMay = chu(hw, "machine_model").value_or(QString());
    const QString chip = chu(hw, "chip_type").value_or(chu(hw, "cpu_type").value_or(QString()));
    const QString loi = chu(hw, "number_processors").value_or(QString());
    const QString boNho = chu(hw, "physical_memory").value_or(QString());
    const QString macDinh = laPc ? QString() : apple;
    const QString hangChip = chu(hw, "cpu_vendor").value_or(macDinh);
    const QString hangMay = chu(hw, "machine_vendor").value_or(macDinh);
    const auto tenGpu = chu(hw, "gpu_name");

    kq.laptop = ten.toLower().contains(QLatin1String("macbook")) || hw.value("chassis_portable").toBool();
    if (kq.laptop) {
        QStringList ghiChu;
        if (!boNho.isEmpty()) ghiChu << boNho;
        if (!maMay.isEmpty()) ghiChu << maMay;
        kq.mon.append({"laptop", hangMay, catKhoang(ten + " " + chip), ghiChu.join(cham)});
    } else {
        QString nhan = loi;
        nhan.remove(QStringLiteral("proc "));
        // Items without anything to name them are left out, and no empty parentheses are shown.
        if (const QString tenCpu = chip.isEmpty() ? ten : chip; !tenCpu.isEmpty())
            kq.mon.append({"cpu", hangChip, tenCpu, nhan});
        if (tenGpu) kq.mon.append({"gpu", chu(hw, "gpu_vendor").value_or(QString()), *tenGpu, {}});
        // A Mac's graphics are built into its chip; a PC's come only from its graphics card.
        else if (!laPc && !chip.isEmpty())
            kq.mon.append({"gpu", hangChip, chip + " GPU", {}});
        if (!ten.isEmpty()) kq.mon.append({"mainboard", hangMay, maMay.isEmpty() ? ten : ten + " (" + maMay + ")", {}});
    }
    if (!boNho.isEmpty()) {
        if (laPc)
            kq.mon.append({"ram", {}, "RAM " + boNho, {}});
        else
            kq.mon.append({"ram", apple, QString::fromUtf8("Bộ nhớ hợp nhất ") + boNho, {}});
    }

    const QJsonObject nvme = dauTien(chay(bao, QStringLiteral("SPNVMeDataType")), QStringLiteral("SPNVMeDataType"));
    QStringList oDia;
    for (const auto& o : mang(nvme, "_items").value_or(QList<QJsonObject>())) {
        const auto tenO = chu(o, "_name");
        if (!tenO) continue;
        const QString co = chu(o, "size").value_or(QString());
        oDia << (co.isEmpty() ? *tenO : *tenO + " " + co);
    }
    if (!oDia.isEmpty()) {
        const QString hang = oDia.first().toLower().startsWith(QLatin1String("apple")) ? apple : QString();
        kq.mon.append({"o-cung", hang, oDia.mid(0, 3).join(QStringLiteral(" + ")), {}});
    }

    const QJsonObject gpu =
        dauTien(chay(bao, QStringLiteral("SPDisplaysDataType")), QStringLiteral("SPDisplaysDataType"));
    int ngoai = 0;
    QStringList tenMan;
    for (const auto& d : mang(gpu, "spdisplays_ndrvs").value_or(QList<QJsonObject>())) {
        const auto ketNoi = chu(d, "spdisplays_connection_type");
        const auto tenD = chu(d, "_name");
        const bool trong = (ketNoi && ketNoi->contains(QLatin1String("internal"))) ||
                           (tenD && tenD->toLower().contains(QLatin1String("built-in")));
        if (trong) continue;
        ++ngoai;
        if (tenD) tenMan << *tenD;
    }
    if (!tenMan.isEmpty()) {
        const QString ghiChu = ngoai >= 2 ? QString::number(ngoai) + QString::fromUtf8(" màn") : QString();
        kq.mon.append({"man-hinh", {}, tenMan.mid(0, 3).join(QStringLiteral(" + ")), ghiChu});
    }
    return kq;
}

}  // namespace PhanCung
