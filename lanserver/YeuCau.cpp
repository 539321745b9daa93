/*
 * Cuts one HTTP request out of a byte buffer that holds everything received since its start. The
 * header block is located first, its lines are scanned for the body length and an origin, and the
 * two together fix where the request ends. No state survives a call, so a caller told to wait
 * calls again with the longer buffer. The output is written only when a whole request is found.
 */
#include "lanserver/YeuCau.h"

#include "lanserver/WebNha.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

bool laUtf8(QByteArrayView du) {
    QStringDecoder giai(QStringDecoder::Utf8);
    // The text itself is unused; decoding sets the error flag read next.
    const QString bo = giai.decode(du);
    return !giai.hasError();
}

std::optional<qsizetype> docDoDai(QByteArrayView giaTri) {
    // Nine digits cap the value at 999999999, so neither this sum nor adding the body's offset can
    // overflow.
    if (giaTri.isEmpty() || giaTri.size() > 9) return std::nullopt;
    qsizetype n = 0;
    for (const char c : giaTri) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

struct Dau {
    std::optional<qsizetype> doDai;
    bool coOrigin = false;
    bool hong = false;
};

// The header lines after the request line: the body's length and whether an origin is named.
Dau docDau(QByteArrayView khoiDau, qsizetype tu) {
    Dau dau;
    while (tu < khoiDau.size()) {
        qsizetype het = khoiDau.sliced(tu).indexOf("\r\n");
        het = het < 0 ? khoiDau.size() : tu + het;
        const QByteArrayView dong = khoiDau.sliced(tu, het - tu);
        // On the last line this passes the end, which stops the loop.
        tu = het + 2;
        const qsizetype hai = dong.indexOf(':');
        if (hai <= 0) continue;
        const QByteArrayView ten = dong.first(hai).trimmed();
        const QByteArrayView giaTri = dong.sliced(hai + 1).trimmed();
        if (ten.compare("content-length", Qt::CaseInsensitive) == 0) {
            const std::optional<qsizetype> n = docDoDai(giaTri);
            // An unreadable or contradictory length leaves no way to tell where the request ends.
            if (!n || (dau.doDai && *dau.doDai != *n)) {
                dau.hong = true;
                return dau;
            }
            dau.doDai = n;
        } else if (ten.compare("origin", Qt::CaseInsensitive) == 0) {
            dau.coOrigin = true;
        }
    }
    return dau;
}

}  // namespace

Tach tachYeuCau(const QByteArray& du, YeuCau& yeuCau, bool daHet, qsizetype timTu) {
    qsizetype dau = 0;
    // Empty lines before the request line are skipped.
    while (du.size() - dau >= 2 && du[dau] == '\r' && du[dau + 1] == '\n') dau += 2;
    // Starting at or after `dau` keeps skipped empty lines from matching as the blank line.
    qsizetype hetDau = du.indexOf("\r\n\r\n", std::max(dau, timTu));
    const bool coDongTrong = hetDau >= 0;
    if (!coDongTrong) {
        if (du.size() >= WebNha::toiDaByte) return Tach::TuChoi;
        if (!daHet) return Tach::ChoDau;
        hetDau = du.size();
    }
    const qsizetype thanTu = coDongTrong ? hetDau + 4 : du.size();

    const QByteArrayView khoiDau = QByteArrayView(du).sliced(dau, hetDau - dau);
    qsizetype dongHet = khoiDau.indexOf("\r\n");
    if (dongHet < 0) dongHet = khoiDau.size();
    const Dau dauDoc = docDau(khoiDau, dongHet + 2);
    if (dauDoc.hong) return Tach::TuChoi;

    // With the blank line at 100 and a length of 20, the body starts at 104 and `het` is 124;
    // later bytes are ignored. Without a blank line the announced length is not used.
    qsizetype het = dauDoc.doDai && coDongTrong ? thanTu + *dauDoc.doDai : du.size();
    if (het > WebNha::toiDaByte) return Tach::TuChoi;
    if (du.size() < het) {
        if (!daHet) return Tach::ChoThan;
        het = du.size();
    }
    if (!laUtf8(QByteArrayView(du).first(het))) return Tach::TuChoi;
    yeuCau.dong = khoiDau.first(dongHet).toByteArray();
    yeuCau.coOrigin = dauDoc.coOrigin;
    yeuCau.than = du.sliced(thanTu, het - thanTu);
    return Tach::Du;
}
