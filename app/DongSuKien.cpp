/*
 * Reduces an account snapshot to one line of text for the given moment and tick. The boss is
 * gathered first, then the upcoming events in list order; an urgent candidate wins, otherwise the
 * tick decides whose turn it is. Candidates point into the snapshot and into a local string, so
 * they are used up before the call returns.
 */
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
    // From a day up the minutes are dropped: 90000 gives "1d 1h". Below an hour the minutes are
    // not padded: 65 gives "1:05".
    if (giay >= 86400)
        return QString::number(giay / 86400) + QStringLiteral("d ") + QString::number(giay % 86400 / 3600) +
               QStringLiteral("h");
    if (giay < 3600) return QString::number(giay / 60) + QLatin1Char(':') + haiSo(giay % 60);
    return QString::number(giay / 3600) + QLatin1Char(':') + haiSo(giay % 3600 / 60) + QLatin1Char(':') +
           haiSo(giay % 60);
}

std::optional<DongSuKien> DongSuKien::tinh(const std::optional<ThongTin>& moi, const QDateTime& bayGio, qint64 giay) {
    if (!moi) return std::nullopt;
    // Only the candidate shown has its text built: a long list costs no text per event.
    enum class Loai { bossMo, con, dangDien };
    struct UngVien {
        Loai loai;
        const QString* ten;
        qint64 conGiay;
        const std::optional<QString>* link;
        bool nong;
    };
    QList<UngVien> ung;
    // Whole seconds, cut towards zero.
    const auto conGiay = [&](const QDateTime& luc) { return bayGio.msecsTo(luc) / 1000; };

    // Declared outside the branch because a candidate keeps its address until the text is built.
    QString tenBoss;
    if (const auto& boss = moi->boss) {
        const std::optional<QDateTime> dong = ISO8601DateFormatter::doc(boss->dongLuc);
        const std::optional<QDateTime> mo = ISO8601DateFormatter::doc(boss->moLuc);
        // An open boss whose closing time is unreadable or past falls through to the opening-time
        // test.
        if (boss->dangMo && dong && *dong > bayGio) {
            ung.append({Loai::bossMo, &boss->ten, conGiay(*dong), &boss->link, true});
        } else if (mo && *mo > bayGio) {
            tenBoss = QStringLiteral("Boss ") + boss->ten;
            ung.append({Loai::con, &tenBoss, conGiay(*mo), &boss->link, bayGio.msecsTo(*mo) < 300 * 1000});
        }
    }

    for (const ThongTin::SuKien& s : moi->sapToi) {
        const std::optional<QDateTime> luc = ISO8601DateFormatter::doc(s.luc);
        if (!luc) continue;
        // Events 30 seconds away or less, and those already past, count as under way; at 30001 ms
        // the countdown still reads "0:30".
        if (bayGio.msecsTo(*luc) > 30 * 1000)
            ung.append({Loai::con, &s.ten, conGiay(*luc), &s.link, false});
        else
            ung.append({Loai::dangDien, &s.ten, 0, &s.link, false});
    }

    if (ung.isEmpty()) return std::nullopt;
    const auto chon = [&]() -> const UngVien& {
        for (const UngVien& u : ung)
            if (u.nong) return u;
        // With three candidates, ticks 0 to 5 show the first, 6 to 11 the second, 12 to 17 the
        // third, and 18 the first again.
        return ung.at(static_cast<qsizetype>((giay / 6) % ung.size()));
    };
    const UngVien& u = chon();
    const auto tao = [&](const QString& ten) {
        QString chu;
        switch (u.loai) {
        case Loai::bossMo: chu = Chu::bossDangMo(ten, demNguoc(u.conGiay)); break;
        case Loai::con: chu = Chu::suKienCon(ten, demNguoc(u.conGiay)); break;
        case Loai::dangDien: chu = Chu::suKienDangDien(ten); break;
        }
        return chu;
    };
    const QString chu = tao(*u.ten);
    // The words around the name are the same whatever the name: a placeholder in its stead
    // shows where it goes.
    const QChar choTen(0xFFFC);
    const QString mau = tao(QString(choTen));
    const qsizetype tu = mau.indexOf(choTen);
    // Characters after the name. With 5 before it and 7 after, the template has 13, so sau is 13 -
    // 5 - 1 = 7; a 22-character line then leaves 22 - 5 - 7 = 10 for the name.
    const qsizetype sau = mau.size() - tu - 1;
    return DongSuKien{chu, u.link->value_or(QString()), u.nong, tu, chu.size() - tu - sau};
}
