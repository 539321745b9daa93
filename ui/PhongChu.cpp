/*
 * Sets up the fonts once per process and builds text fonts from the result. font() runs caiFont()
 * itself, so whichever helper comes first triggers the setup, and hoChu() carries the chosen
 * family from one to the other.
 */
#include "ui/PhongChu.h"

#include "ui/KhoAnh.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <mutex>

namespace GiaoDien {

namespace {

const QString duongKyHieu =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// Stays empty when Noto Sans is not installed; font() then keeps the family of the application
// font.
QString& hoChu() {
    static QString ho;
    return ho;
}

}  // namespace

const QString& hoKyHieu() {
    static const QString ho = QStringLiteral("Material Icons");
    return ho;
}

void caiFont() {
    static std::once_flag mot;
    // Reads and sets the application font, so the first call must come after the QGuiApplication
    // exists.
    std::call_once(mot, [] {
        napTaiNguyen();
        if (!QFontDatabase::hasFamily(hoKyHieu()) && QFile::exists(duongKyHieu))
            QFontDatabase::addApplicationFont(duongKyHieu);
        const QString noto = QStringLiteral("Noto Sans");
        if (QFontDatabase::hasFamily(noto)) {
            hoChu() = noto;
            QFont f = QGuiApplication::font();
            f.setFamilies({noto});
            QGuiApplication::setFont(f);
        }
    });
}

// A `co` of 12 is set as 12 * 72 / 96 = 9 points.
QFont font(qreal co, int trongLuong, qreal tracking) {
    caiFont();
    QFont f = QGuiApplication::font();
    if (!hoChu().isEmpty()) f.setFamilies({hoChu()});
    // Points here are device-independent pixels; Qt's points are 1/72 inch at 96 per inch.
    f.setPointSizeF(co * 72.0 / 96.0);
    f.setWeight(QFont::Weight(trongLuong));
    f.setHintingPreference(QFont::PreferNoHinting);
    if (tracking != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

}  // namespace GiaoDien
