/*
 * Turns the option list into typed values without keeping state between calls. Each function scans
 * the same list by itself, so one option may serve several: the first is a width to the dashboard
 * and a page name to a page capture. Unreadable options fall back to defaults rather than fail.
 */
#include "capture/TuyChonChup.h"

#include "dashboard/model/KieuBang.h"

#include <cctype>
#include <cstdlib>
#include <locale.h>

namespace {

// The "C" locale, made once: strtod alone would follow the user's decimal separator.
locale_t localeC() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

}  // namespace

// Reads "0x10" as 16 and "-2.5e1" as -25; "1,5" and "12px" give none because strtod stops before
// the end.
std::optional<double> TuyChonChup::so(const QString& chu) {
    if (chu.isEmpty()) return std::nullopt;
    for (const QChar c : chu)
        if (c.unicode() == 0 || c.unicode() > 0x7f) return std::nullopt;
    const QByteArray b = chu.toLatin1();
    // strtod skips leading blanks; the whole text must be the number.
    if (std::isspace(static_cast<unsigned char>(b.front()))) return std::nullopt;
    char* het = nullptr;
    const double v = strtod_l(b.constData(), &het, localeC());
    if (het == b.constData() || het != b.constData() + b.size()) return std::nullopt;
    return v;
}

bool TuyChonChup::sang(const QStringList& tuyChon) {
    return tuyChon.contains(QStringLiteral("sang"));
}

QString TuyChonChup::ngonNgu(const QStringList& tuyChon) {
    for (const QString& t : tuyChon)
        if (t == QLatin1String("vi") || t == QLatin1String("en")) return t;
    return {};
}

// The default replaces an unreadable number, not a bad one: "0" stays 0, and AnhChup then refuses
// the size.
double TuyChonChup::rongBang(const QStringList& tuyChon) {
    return tuyChon.isEmpty() ? 1920 : so(tuyChon.at(0)).value_or(1920);
}

double TuyChonChup::caoBang(const QStringList& tuyChon) {
    return tuyChon.size() < 2 ? 480 : so(tuyChon.at(1)).value_or(480);
}

QString TuyChonChup::maKieu(const QStringList& tuyChon, const QString& maLuu) {
    // theoMa answers an unknown code with some other style, so a match counts only when the style
    // found carries that same code.
    for (const QString& t : tuyChon)
        if (KieuBang::theoMa(t).ma == t) return t;
    return maLuu;
}

Trang TuyChonChup::trang(const QStringList& tuyChon) {
    const QString ten = tuyChon.isEmpty() ? QString() : tuyChon.at(0).toLower();
    static const struct {
        const char* ten;
        Trang trang;
    } bang[] = {{"tongquan", Trang::tongQuan}, {"domay", Trang::doMay},       {"dich", Trang::dich},
                {"bang", Trang::bang},         {"taikhoan", Trang::taiKhoan}, {"chung", Trang::chung}};
    for (const auto& h : bang)
        if (ten == QLatin1String(h.ten)) return h.trang;
    return Trang::tongQuan;
}

double TuyChonChup::caoTrang(const QStringList& tuyChon) {
    for (const QString& t : tuyChon) {
        // With {"bang", "300", "900"} the name is skipped, 300 is below 400, and the result is
        // 700; 900 is not looked at.
        const std::optional<double> v = so(t);
        if (!v) continue;
        // Only the first number counts; not-a-number fails the test, infinity passes it.
        return *v >= 400 ? *v : 700;
    }
    return 700;
}
