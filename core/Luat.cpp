/*
 * Parses the service's dates, works out the service address and the data folders, and rounds and
 * prints numbers the same way for every caller. Both date readers share one parser that walks the
 * text with an index: the small readers move that index only when they succeed, and the text is
 * accepted only if the index ends exactly at its end. Folder paths are worked out once and kept,
 * while the address is read from the environment at each call.
 */
#include "Luat.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

QString thuMucDuLieu() {
    QString goc = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The platform may report none; the program still needs a place, even a wrong one.
    if (goc.isEmpty()) goc = QDir::homePath() + QStringLiteral("/.local/share");
    return goc;
}

QString lapThuMuc(const QString& ten) {
    const QString p = QDir(thuMucDuLieu()).filePath(ten);
    // A folder that cannot be created is not reported; later file operations fail quietly.
    QDir().mkpath(p);
    return p;
}

// Reads exactly `n` decimal digits at `i`.
bool docSo(const QString& s, qsizetype& i, int n, int& ra) {
    // Checked before a digit is read, so `s.at` below stays in range. On a failure here or in the
    // loop, `i` and `ra` keep their old values.
    if (i + n > s.size()) return false;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const QChar c = s.at(i + k);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
    }
    i += n;
    ra = v;
    return true;
}

// Steps over `c` only when it comes next, so a caller can try one character and then another at
// the same place, as with 'T' and 't'.
bool docKyTu(const QString& s, qsizetype& i, char c) {
    if (i >= s.size() || s.at(i) != QLatin1Char(c)) return false;
    ++i;
    return true;
}

// RFC 3339 date-time; `coLe` says whether fractional seconds must (true) or must not (false) be present.
std::optional<QDateTime> docRfc3339(const QString& s, bool coLe) {
    qsizetype i = 0;
    int nam, thang, ngay, gio, phut, giay;
    if (!docSo(s, i, 4, nam) || !docKyTu(s, i, '-') || !docSo(s, i, 2, thang) || !docKyTu(s, i, '-') ||
        !docSo(s, i, 2, ngay))
        return std::nullopt;
    if (!docKyTu(s, i, 'T') && !docKyTu(s, i, 't')) return std::nullopt;
    if (!docSo(s, i, 2, gio) || !docKyTu(s, i, ':') || !docSo(s, i, 2, phut) || !docKyTu(s, i, ':') ||
        !docSo(s, i, 2, giay))
        return std::nullopt;

    int miligiay = 0;
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        if (!coLe) return std::nullopt;
        ++i;
        int soChuSo = 0;
        while (i < s.size() && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9')) {
            // Digits past the third are read but dropped, without rounding: ".2509" gives 250.
            // This also keeps a long fraction from overflowing the int.
            if (soChuSo < 3) miligiay = miligiay * 10 + (s.at(i).unicode() - '0');
            ++soChuSo;
            ++i;
        }
        if (soChuSo == 0) return std::nullopt;
        // A short fraction is scaled up to milliseconds: ".5" gives 5, then 50, then 500.
        for (int k = soChuSo; k < 3; ++k) miligiay *= 10;
    } else if (coLe) {
        return std::nullopt;
    }

    int lech = 0;
    if (docKyTu(s, i, 'Z') || docKyTu(s, i, 'z')) {
        lech = 0;
    } else if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        const int dau = s.at(i) == QLatin1Char('-') ? -1 : 1;
        ++i;
        int lechGio, lechPhut;
        if (!docSo(s, i, 2, lechGio) || !docKyTu(s, i, ':') || !docSo(s, i, 2, lechPhut)) return std::nullopt;
        // `docSo` lets any two digits through, so the offset's range is checked here.
        if (lechGio > 23 || lechPhut > 59) return std::nullopt;
        lech = dau * (lechGio * 3600 + lechPhut * 60);
    } else {
        return std::nullopt;
    }
    // Text left over after the zone, even a space, refuses the whole date.
    if (i != s.size()) return std::nullopt;

    const QDate d(nam, thang, ngay);
    const QTime t(gio, phut, giay, miligiay);
    // The ranges of the date and the time are checked here, so 30 February or a 60th second is
    // refused.
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    // The fields are local to the stated offset, which is taken away to reach UTC: 19:30:00+07:00
    // has `lech` 25200 and gives 12:30:00.
    return QDateTime(d, t, Qt::UTC).addSecs(-lech);
}

}  // namespace

namespace Luat {

QString goc() {
    QString v = qEnvironmentVariableIsSet("BRISNEL_TEVRIK_URL") ? qEnvironmentVariable("BRISNEL_TEVRIK_URL")
                                                                : QString::fromLatin1(gocMacDinh);
    qsizetype dau = 0;
    // `cuoi` is one past the last character kept. The second loop stops at `dau`, so a text of
    // slashes alone ends empty.
    qsizetype cuoi = v.size();
    while (dau < cuoi && v.at(dau) == QLatin1Char('/')) ++dau;
    while (cuoi > dau && v.at(cuoi - 1) == QLatin1Char('/')) --cuoi;
    return v.mid(dau, cuoi - dau);
}

QString thuMuc() {
    static const QString p = lapThuMuc(QStringLiteral("Quorvel"));
    return p;
}

QString thuMucTevrik() {
    static const QString p = lapThuMuc(QStringLiteral("Brisnel Tevrik Agent"));
    return p;
}

bool laDiaChiWeb(const QUrl& url) {
    // QUrl keeps schemes in lower case.
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QByteArray userAgent() {
    return QByteArray("Quorvel-mac/") + phienBan;
}

// With one decimal, 2.25 is scaled to 22.5, rounded to 23 and gives 2.3; -2.25 gives -2.3.
double lamTron(double x, int soLe) {
    const double heSo = std::pow(10.0, soLe);
    const double phong = x * heSo;
    // A value this large has no decimals left to round; scaling it would overflow to infinity.
    if (std::isinf(phong)) return x;
    return std::round(phong) / heSo;
}

QString coDinh(double x, int soLe) {
    // The largest double has 309 digits before the point.
    char buf[400];
    // A sign, 309 digits, the point and 17 decimals make 328 characters, so with `soLe` clamped
    // the text fits the buffer. A negative `soLe` counts as 0.
    const auto kq = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, std::clamp(soLe, 0, 17));
    // `to_chars` writes no terminating zero, so the length has to be passed.
    return QString::fromLatin1(buf, kq.ptr - buf);
}

}  // namespace Luat

std::optional<QDateTime> ISO8601DateFormatter::chuan(const QString& text) {
    return docRfc3339(text, true);
}

std::optional<QDateTime> ISO8601DateFormatter::khongLe(const QString& text) {
    return docRfc3339(text, false);
}

std::optional<QDateTime> ISO8601DateFormatter::doc(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // One reader demands a fraction and the other forbids it, so a text can satisfy at most one of
    // them.
    if (auto t = chuan(*text)) return t;
    return khongLe(*text);
}
