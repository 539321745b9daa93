#include "ui/MotDong.h"

#include "core/Chu.h"

#include <algorithm>

namespace {

bool ngatDong(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

}  // namespace

namespace MotDong {

QString chu(const QString& s, qsizetype gioiHan) {
    const QString cat = Chu::catKyTu(s, gioiHan);
    if (std::none_of(cat.cbegin(), cat.cend(), ngatDong)) return cat;
    QString ra;
    ra.reserve(cat.size());
    for (qsizetype i = 0; i < cat.size(); ++i) {
        const QChar c = cat.at(i);
        if (!ngatDong(c)) {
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
