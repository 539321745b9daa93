#include "app/DongSuKien.h"

#include "core/Chu.h"
#include "core/Luat.h"

#include <QList>

namespace {

QString haiSo(qint64 n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

QString DongSuKien::demNguoc(qint64 giay) {
    if (giay >= 86400)
        return QString::number(giay / 86400) + QStringLiteral("d ") + QString::number(giay % 86400 / 3600) +
               QStringLiteral("h");
    if (giay < 3600) return QString::number(giay / 60) + QLatin1Char(':') + haiSo(giay % 60);
    return QString::number(giay / 3600) + QLatin1Char(':') + haiSo(giay % 3600 / 60) + QLatin1Char(':') +
           haiSo(giay % 60);
}

std::optional<DongSuKien> DongSuKien::tinh(const std::optional<ThongTin>& moi, const QDateTime& bayGio, qint64 giay) {
    if (!moi) return std::nullopt;
    QList<DongSuKien> ung;
    // Whole seconds, cut towards zero.
    const auto conGiay = [&](const QDateTime& luc) { return bayGio.msecsTo(luc) / 1000; };

    if (const auto& boss = moi->boss) {
        const QString link = boss->link.value_or(QString());
        const std::optional<QDateTime> dong = ISO8601DateFormatter::doc(boss->dongLuc);
        const std::optional<QDateTime> mo = ISO8601DateFormatter::doc(boss->moLuc);
        if (boss->dangMo && dong && *dong > bayGio) {
            ung.append({Chu::bossDangMo(boss->ten, demNguoc(conGiay(*dong))), link, true});
        } else if (mo && *mo > bayGio) {
            ung.append({Chu::suKienCon(QStringLiteral("Boss ") + boss->ten, demNguoc(conGiay(*mo))), link,
                        bayGio.msecsTo(*mo) < 300 * 1000});
        }
    }

    for (const ThongTin::SuKien& s : moi->sapToi) {
        const std::optional<QDateTime> luc = ISO8601DateFormatter::doc(s.luc);
        if (!luc) continue;
        const QString link = s.link.value_or(QString());
        if (bayGio.msecsTo(*luc) > 30 * 1000)
            ung.append({Chu::suKienCon(s.ten, demNguoc(conGiay(*luc))), link, false});
        else
            ung.append({Chu::suKienDangDien(s.ten), link, false});
    }

    if (ung.isEmpty()) return std::nullopt;
    for (const DongSuKien& d : ung)
        if (d.nong) return d;
    return ung.at(static_cast<qsizetype>((giay / 6) % ung.size()));
}
