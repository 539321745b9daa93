#include "ui/MotDong.h"

#include "core/Chu.h"
#include "core/ChuNgoai.h"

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

}  // namespace MotDong
