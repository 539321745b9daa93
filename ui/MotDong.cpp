#include "ui/MotDong.h"

#include "core/Chu.h"
#include "core/ChuNgoai.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

// The same breaks as a name from outside is cleared of.
bool ngat(QChar c) {
    return ChuNgoai::ngatDong(c.unicode());
}

}  // namespace

namespace MotDong {

QString chu(const QString& s, qsizetype gioiHan) {
    const QString cat = Chu::catKyTu(s, gioiHan);
    if (std::none_of(cat.cbegin(), cat.cend(), ngat)) return cat;
    QString ra;
    ra.reserve(cat.size());
    for (qsizetype i = 0; i < cat.size(); ++i) {
        const QChar c = cat.at(i);
        if (!ngat(c)) {
            ra.append(c);
            continue;
        }
        // "\r\n" is one break.
        if (c == u'\r' && i + 1 < cat.size() && cat.at(i + 1) == u'\n') ++i;
        ra.append(u' ');
    }
    return ra;
}

QString catRong(const QString& s, const QFont& font, qreal rong) {
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(s) <= rong) return s;
    const bool coLap = s.size() >= 2 && s.front() == ChuNgoai::fsi && s.back() == ChuNgoai::pdi;
    QString cat = fm.elidedText(coLap ? s.mid(1, s.size() - 2) : s, Qt::ElideRight, rong);
    // A cut after a word leaves no space before the "…".
    if (cat.endsWith(QChar(0x2026))) {
        qsizetype n = cat.size() - 1;
        while (n > 0 && cat.at(n - 1).isSpace()) --n;
        cat = cat.left(n) + QChar(0x2026);
    }
    // The "…" stays inside the isolate, where a right-to-left reader ends the name; the PDI also
    // closes any embedding the cut leaves open inside it.
    return coLap ? QChar(ChuNgoai::fsi) + cat + QChar(ChuNgoai::pdi) : cat;
}

}  // namespace MotDong
