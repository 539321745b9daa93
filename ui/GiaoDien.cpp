/*
 * Supplies the shared drawing kit: gradients, resource images, the text font, symbols drawn from
 * an icon font, framed shapes, and settings looked up through parent widgets. Resources and fonts
 * are set up on first use: anh and caiFont register the resources, while font and veKyHieu call
 * caiFont before they touch a font. Loaded images, two of the gradients and the chosen text family
 * then live in function statics. The scheme and the capture flag are not stored here but read from
 * widget properties at each call.
 */
#include "ui/GiaoDien.h"

#include "ui/CheDoMau.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QWidget>

#include <mutex>

// Resources of a static library are registered by hand, from code that is surely linked.
static void napTaiNguyen() {
    static std::once_flag mot;
    // Q_INIT_RESOURCE declares a function in the enclosing namespace, so this call has to stay
    // outside GiaoDien to link.
    std::call_once(mot, [] { Q_INIT_RESOURCE(quorvel); });
}

namespace GiaoDien {

namespace {

constexpr const char* thuocTinhChup = "quorvelChupAnh";
const QString hoKyHieu = QStringLiteral("Material Icons");
const QString duongKyHieu =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
// A symbol at text size `co` is drawn in a square this much larger, so that its glyph, which
// leaves a margin inside its square, stands about `co` high like a capital letter.
constexpr qreal phongKyHieu = 1.2;

QLinearGradient baDiem(QPointF tu, QPointF den, const QColor& a, const QColor& b, const QColor& c) {
    QLinearGradient g(tu, den);
    // ObjectMode makes the coordinates fractions of the shape being filled, so (0, 0) to (1, 1)
    // runs corner to corner at any size.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setStops({{0.0, a}, {0.5, b}, {1.0, c}});
    return g;
}

// Stays empty until caiFont finds its preferred family; font() then keeps the application's
// family.
QString& hoChu() {
    static QString ho;
    return ho;
}

}  // namespace

const Kinh& kinh(CheDo cs) {
    return cs == CheDo::sang ? kinhSang : kinhToi;
}

const QLinearGradient& gradient() {
    static const QLinearGradient g = baDiem({0, 0}, {1, 1}, g1, g2, g3);
    return g;
}

const QLinearGradient& gradientNgang() {
    static const QLinearGradient g = baDiem({0, 0.5}, {1, 0.5}, g1, g2, g3);
    return g;
}

QLinearGradient gradientNhan(CheDo cs) {
    if (cs == CheDo::sang) return baDiem({0, 0.5}, {1, 0.5}, g1, g2, g3);
    return baDiem({0, 0.5}, {1, 0.5}, QColor(165, 180, 252), QColor(196, 181, 253), QColor(249, 168, 212));
}

// Turns a gradient in 0 to 1 coordinates into one in painter coordinates, so that a shape inside
// the frame takes its part of the frame's colours instead of the whole run. From (0, 0.5) to (1,
// 0.5) in a 100 by 20 frame at (60, 10) becomes (60, 20) to (160, 20). Passing the result in again
// would scale it twice.
QLinearGradient theoKhung(const QLinearGradient& g, const QRectF& khung) {
    const auto dat = [&](QPointF u) {
        return QPointF(khung.x() + u.x() * khung.width(), khung.y() + u.y() * khung.height());
    };
    QLinearGradient ra(dat(g.start()), dat(g.finalStop()));
    ra.setStops(g.stops());
    ra.setSpread(g.spread());
    return ra;
}

QImage anh(const QString& ten) {
    // A name with a slash is refused, which keeps the lookup directly inside the Anh folder.
    if (ten.isEmpty() || ten.contains(QLatin1Char('/'))) return {};
    napTaiNguyen();
    QImage ra(QStringLiteral(":/Anh/") + ten + QStringLiteral(".png"));
    return ra;
}

const QImage& logoSm() {
    // Loaded at the first call; a null image is kept as well, so a failed load is not tried again.
    static const QImage a = anh(QStringLiteral("logo-brisnel-sm"));
    return a;
}

const QImage& logoChim() {
    static const QImage a = anh(QStringLiteral("logo-brisnel-chim"));
    return a;
}

const QImage& vessa() {
    static const QImage a = anh(QStringLiteral("vessa-96"));
    return a;
}

QImage anhKhuon(const QImage& nguon, qreal cao, qreal tiLe) {
    if (nguon.isNull() || nguon.height() <= 0 || cao <= 0 || tiLe <= 0) return {};
    const qreal rong = nguon.width() * cao / nguon.height();
    // A 132 by 168 source at cao 18 and tiLe 2 gives 28 by 36 pixels; qMax keeps a very small
    // result from rounding to an empty image.
    QImage ra(qMax(1, qRound(rong * tiLe)), qMax(1, qRound(cao * tiLe)), QImage::Format_ARGB32_Premultiplied);
    ra.fill(Qt::black);
    {
        QPainter p(&ra);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // DestinationIn keeps the black already there and multiplies its alpha by the source's, so
        // the source's colours do not matter.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QRectF(ra.rect()), nguon);
    }
    // Set after painting, because the drawing above covers the image in raw pixels; with the ratio
    // in place earlier, the same rectangle would be scaled up.
    ra.setDevicePixelRatio(tiLe);
    return ra;
}

// Needs a running QGuiApplication, since it reads and sets the application font. The work is done
// once; later calls return at once.
void caiFont() {
    static std::once_flag mot;
    std::call_once(mot, [] {
        napTaiNguyen();
        // The font file is loaded just when the family is not installed already. If both are
        // absent, veKyHieu finds no glyph and draws nothing.
        if (!QFontDatabase::hasFamily(hoKyHieu) && QFile::exists(duongKyHieu))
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

const QHash<QString, char32_t>& bangKyHieu() {
    // Each name the windows use, to the Material Icons glyph of the same meaning.
    static const QHash<QString, char32_t> bang{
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
    return bang;
}

char32_t maKyHieu(const QString& ten) {
    // value() returns 0 for an unknown name without adding it to the table; veKyHieu takes 0 as
    // nothing to draw.
    return bangKyHieu().value(ten, 0);
}

qreal kichKyHieu(qreal co) {
    return co * phongKyHieu;
}

void veKyHieu(QPainter& p, const QRectF& khung, const QString& ten, qreal co, int trongLuong, const QBrush& mau) {
    const char32_t ma = maKyHieu(ten);
    if (ma == 0 || co <= 0) return;
    caiFont();
    QFont f(hoKyHieu);
    QRawFont raw = QRawFont::fromFont(f);
    // Font matching may hand back another family when the icon font is absent, so the glyph itself
    // is checked here, and index 0, the missing-glyph box, is refused below.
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
        // The extra line grows with the weight: at co 20, DemiBold (600) gives a pen of 0.67 and
        // Bold (700) one of 1. Half of it falls outside the outline.
        QPen vien(mau, co * 0.05 * (trongLuong - QFont::Normal) / 300.0);
        vien.setJoinStyle(Qt::RoundJoin);
        p.setPen(vien);
        p.setBrush(Qt::NoBrush);
        p.drawPath(duong);
    }
    p.restore();
}

void veKhung(QPainter& p, const QRectF& khung, qreal bo, const QBrush& nen, const QColor& vien, qreal netVien) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(nen);
    p.drawRoundedRect(khung, bo, bo);
    if (vien.alpha() > 0 && netVien > 0) {
        // A pen is centred on its path, so the border is moved in by half its width to stay inside
        // the frame. A width of 1 with radius 7 gives an inset of 0.5 and radius 6.5.
        const qreal nua = netVien / 2;
        p.setPen(QPen(vien, netVien));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(khung.adjusted(nua, nua, -nua, -nua), qMax<qreal>(0, bo - nua), qMax<qreal>(0, bo - nua));
    }
    p.restore();
}

// Walks from the widget up to its window's ancestors and takes the first property that holds a
// CheDoMau. A property with another kind of value is passed over and the search goes on; a null
// widget goes straight to the fallback.
CheDo cheDo(const QWidget* w) {
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        const QVariant v = x->property(CheDoMau::thuocTinh);
        if (!v.isValid()) continue;
        if (const auto* dv = qobject_cast<const CheDoMau*>(v.value<QObject*>())) return dv->hienTai();
    }
    return CheDoMau::theoBangMau();
}

bool chupAnh(const QWidget* w) {
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        const QVariant v = x->property(thuocTinhChup);
        // The nearest widget with the property decides, so false on an inner widget overrides true
        // on an outer one.
        if (v.isValid()) return v.toBool();
    }
    return false;
}

void datChupAnh(QWidget* goc, bool bat) {
    // Passing false stores a value rather than removing the property, so it still stops the search
    // in chupAnh.
    if (goc) goc->setProperty(thuocTinhChup, bat);
}

}  // namespace GiaoDien
