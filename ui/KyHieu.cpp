#include "ui/KyHieu.h"

#include "ui/PhongChu.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

namespace GiaoDien {

namespace {

// A symbol at text size `co` is drawn in a square this much larger, so that its glyph, which
// leaves a margin inside its square, stands about `co` high like a capital letter.
constexpr qreal phongKyHieu = 1.2;

}  // namespace

const QHash<QString, char32_t>& kyHieuTheoTen() {
    // Each name the windows use, to the Material Icons glyph of the same meaning.
    static const QHash<QString, char32_t> theoTen{
        {QStringLiteral("person.fill"), 0xe7fd},                  // person
        {QStringLiteral("person"), 0xe7ff},                       // person_outline
        {QStringLiteral("person.crop.circle"), 0xe853},           // account_circle
        {QStringLiteral("flame.fill"), 0xef55},                   // local_fire_department
        {QStringLiteral("calendar"), 0xe935},                     // calendar_today
        {QStringLiteral("waveform.path.ecg"), 0xeaa2},            // monitor_heart
        {QStringLiteral("power"), 0xe8ac},                        // power_settings_new
        {QStringLiteral("gearshape"), 0xe8b8},                    // settings
        {QStringLiteral("house"), 0xe88a},                        // home
        {QStringLiteral("character.bubble"), 0xe8e2},             // translate
        {QStringLiteral("display"), 0xe30c},                      // desktop_windows
        {QStringLiteral("cpu"), 0xe322},                          // memory
        {QStringLiteral("checkmark.shield"), 0xe8e8},             // verified_user
        {QStringLiteral("exclamationmark.shield"), 0xf014},       // gpp_maybe
        {QStringLiteral("circle.lefthalf.filled"), 0xeb37},       // contrast
        {QStringLiteral("globe"), 0xe894},                        // language
        {QStringLiteral("bell"), 0xe7f5},                         // notifications_none
        {QStringLiteral("bell.badge"), 0xe7f7},                   // notifications_active
        {QStringLiteral("sparkles"), 0xe65f},                     // auto_awesome
        {QStringLiteral("arrow.up"), 0xe5d8},                     // arrow_upward
        {QStringLiteral("arrow.up.right"), 0xf1e1},               // north_east
        {QStringLiteral("arrow.triangle.2.circlepath"), 0xe627},  // sync
        {QStringLiteral("safari"), 0xe87a},                       // explore
        {QStringLiteral("xmark"), 0xe5cd},                        // close
        {QStringLiteral("minus"), 0xe15b},                        // remove
    };
    return theoTen;
}

char32_t maKyHieu(const QString& ten) {
    return kyHieuTheoTen().value(ten, 0);
}

qreal kichKyHieu(qreal co) {
    return co * phongKyHieu;
}

void veKyHieu(QPainter& p, const QRectF& khung, const QString& ten, qreal co, int trongLuong, const QBrush& mau) {
    const char32_t ma = maKyHieu(ten);
    if (ma == 0 || co <= 0) return;
    caiFont();
    QFont f(hoKyHieu());
    QRawFont raw = QRawFont::fromFont(f);
    if (!raw.isValid() || !raw.supportsCharacter(ma)) return;
    const qreal em = kichKyHieu(co);
    raw.setPixelSize(em);
    const QString chu = QString::fromUcs4(&ma, 1);
    const QList<quint32> so = raw.glyphIndexesForString(chu);
    if (so.isEmpty() || so.first() == 0) return;
    QPainterPath duong = raw.pathForGlyph(so.first());
    // The glyph's em square sits on the baseline; centre that square in the frame.
    const QPointF goc(khung.center().x() - em / 2, khung.center().y() + em / 2 - raw.descent());
    duong.translate(goc);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(mau);
    p.drawPath(duong);
    // The font has one weight; heavier weights are drawn by tracing the outline.
    if (trongLuong > QFont::Normal) {
        QPen vien(mau, co * 0.05 * (trongLuong - QFont::Normal) / 300.0);
        vien.setJoinStyle(Qt::RoundJoin);
        p.setPen(vien);
        p.setBrush(Qt::NoBrush);
        p.drawPath(duong);
    }
    p.restore();
}

}  // namespace GiaoDien
