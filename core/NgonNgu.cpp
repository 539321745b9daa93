/*
 * Chooses between Vietnamese and English for a text as it is built. A setting of "vi" or "en"
 * decides by itself; any other value falls through to the system's first preferred language, taken
 * from the replacement list when one is set and otherwise from the environment at each call. One
 * mutex guards the setting and the replacement list.
 */
#include "NgonNgu.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

// Values cross threads only as deep copies made under the lock, so no string data is ever
// shared between the main thread and a reader elsewhere.
QMutex& khoa() {
    static QMutex m;
    return m;
}

QString& giaTriCaiDat() {
    static QString v = QStringLiteral("auto");
    return v;
}

std::optional<QStringList>& danhSachThu() {
    static std::optional<QStringList> v;
    return v;
}

QString banSao(const QString& s) {
    // Building from pointer and length makes Qt copy the characters; a plain copy would share the
    // buffer.
    return QString(s.constData(), s.size());
}

QStringList banSao(const QStringList& ds) {
    QStringList ra;
    ra.reserve(ds.size());
    for (const QString& s : ds) ra << banSao(s);
    return ra;
}

bool laLocaleTrung(const QString& v) {
    if (v.isEmpty()) return true;
    // The encoding and the modifier are cut off before comparing: "C.UTF-8" becomes "C" and is
    // skipped, "vi_VN.UTF-8" becomes "vi_VN" and counts.
    const QString goc = v.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    return goc == QLatin1String("C") || goc == QLatin1String("POSIX");
}

QStringList tuMoiTruong() {
    // LANGUAGE lists several languages; only its first non-empty entry is the preference.
    const QStringList language = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Neutral entries are passed over as well: "C:vi:en" gives "vi".
    for (const QString& muc : language)
        if (!laLocaleTrung(muc)) return {muc};
    for (const char* ten : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = qEnvironmentVariable(ten);
        if (!laLocaleTrung(v)) return {v};
    }
    return {};
}

}  // namespace

namespace NgonNgu {

QString caiDat() {
    QMutexLocker lock(&khoa());
    return banSao(giaTriCaiDat());
}

void datCaiDat(const QString& giaTri) {
    QMutexLocker lock(&khoa());
    giaTriCaiDat() = banSao(giaTri);
}

QStringList ngonNguHeThong() {
    {
        QMutexLocker lock(&khoa());
        // An empty replacement list still counts: the environment is not read, and `heTiengViet`
        // is then false.
        if (danhSachThu()) return banSao(*danhSachThu());
    }
    return tuMoiTruong();
}

bool heTiengViet() {
    const QStringList ds = ngonNguHeThong();
    const QString dau = ds.isEmpty() ? QString() : ds.first();
    return dau.toLower().startsWith(QLatin1String("vi"));
}

bool laViet() {
    const QString v = caiDat();
    if (v == QLatin1String("vi")) return true;
    if (v == QLatin1String("en")) return false;
    return heTiengViet();
}

QString chon(const QString& vi, const QString& en) {
    return laViet() ? vi : en;
}

QString chon(const char* vi, const char* en) {
    return QString::fromUtf8(laViet() ? vi : en);
}

void datNgonNguHeThongThu(const QStringList* danhSach) {
    QMutexLocker lock(&khoa());
    if (danhSach)
        danhSachThu() = banSao(*danhSach);
    else
        danhSachThu().reset();
}

}  // namespace NgonNgu
