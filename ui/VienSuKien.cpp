/*
 * Draws a one-line capsule whose text is held in three parts, so that the middle part can shrink
 * alone. setChu splits the string and caches the measured widths; the size hints read those, and
 * chuHien weighs them against the room khungChu leaves at the current width. paintEvent draws
 * through the same two functions, so what they report matches what is painted. New text asks for a
 * new layout as well as a repaint, a change of urgency only for a repaint.
 */
#include "ui/VienSuKien.h"

#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"
#include "ui/MotDong.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal cao = 34;
constexpr qreal le = 13;
constexpr qreal khoang = 8;
// Measuring and painting must share this size, or the cached widths stop matching the drawn text.
constexpr qreal coChu = 12;
}  // namespace

VienSuKien::VienSuKien(const QString& chu, bool nong, QWidget* parent) : NutCoBan(parent), nong_(nong) {
    // An empty `chu` equals the initial members, so this returns early and the widths stay 0.
    setChu(chu);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void VienSuKien::setChu(const QString& chu, qsizetype tenTu, qsizetype tenDai) {
    if (chu == chu_ && tenTu == tenTu_ && tenDai == tenDai_) return;
    chu_ = chu;
    tenTu_ = tenTu;
    tenDai_ = tenDai;
    const QStringView v(chu);
    // first() and sliced() need ranges inside the string, so both are clamped: with 10 characters,
    // tenTu 4 and tenDai 20, the name takes the last 6 and sau_ is empty.
    const qsizetype tu = qBound<qsizetype>(0, tenTu, v.size());
    const qsizetype dai = tenDai < 0 ? v.size() - tu : qMin(tenDai, v.size() - tu);
    truoc_ = MotDong::chu(v.first(tu).toString());
    ten_ = MotDong::chu(v.sliced(tu, dai).toString());
    sau_ = MotDong::chu(v.sliced(tu + dai).toString());
    setText(truoc_ + ten_ + sau_);
    const QFontMetricsF fm(GiaoDien::font(coChu));
    rongChu_ = fm.horizontalAdvance(text());
    const qreal rongElip = ten_.isEmpty() ? 0 : fm.horizontalAdvance(QChar(0x2026));
    // The 1 matches the point chuHien holds back, so at this width the name still has room for
    // "…". qMin keeps a short line from asking for more than its full width.
    rongToiThieu_ = qMin(rongChu_, fm.horizontalAdvance(truoc_) + rongElip + fm.horizontalAdvance(sau_) + 1);
    updateGeometry();
    update();
}

QRectF VienSuKien::khungChu() const {
    const qreal x = le + GiaoDien::kichKyHieu(coChu) + khoang;
    return QRectF(x, (height() - cao) / 2, qMax<qreal>(0, width() - le - x), cao);
}

QString VienSuKien::chuHien() const {
    const qreal rong = khungChu().width();
    if (rongChu_ <= rong) return text();
    const QFont f = GiaoDien::font(coChu);
    const QFontMetricsF fm(f);
    // A point to spare for the joins, which the parts measured alone do not see.
    const qreal choTen = rong - fm.horizontalAdvance(truoc_) - fm.horizontalAdvance(sau_) - 1;
    // Narrower than its own words: cut at the end, as any one-line text.
    if (choTen <= 0) return fm.elidedText(text(), Qt::ElideRight, rong);
    return truoc_ + MotDong::catRong(ten_, f, choTen) + sau_;
}

void VienSuKien::setNong(bool nong) {
    if (nong == nong_) return;
    nong_ = nong;
    update();
}

QSize VienSuKien::sizeHint() const {
    const qreal rong = le + GiaoDien::kichKyHieu(coChu) + khoang + rongChu_ + le;
    // Rounded up, since a fraction lost here would make chuHien cut a line that fits.
    return {int(std::ceil(rong)), int(cao)};
}

QSize VienSuKien::minimumSizeHint() const {
    return {int(std::ceil(2 * le + GiaoDien::kichKyHieu(coChu) + khoang + rongToiThieu_)), int(cao)};
}

void VienSuKien::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(doMoNhan());
    const QRectF khung(0, (height() - cao) / 2, width(), cao);
    QColor nen = Qt::transparent;
    if (nong_) {
        nen = GiaoDien::hong;
        nen.setAlphaF(0.18f);
    } else if (dangHover()) {
        nen = k.theHover;
    }
    // A radius of half the height, 17, makes the ends half circles.
    GiaoDien::veKhung(p, khung, cao / 2, nen, nong_ ? GiaoDien::hong : k.vienNut);

    const qreal o = GiaoDien::kichKyHieu(coChu);
    GiaoDien::veKyHieu(p, QRectF(le, khung.center().y() - o / 2, o, o),
                       nong_ ? QStringLiteral("flame.fill") : QStringLiteral("calendar"), coChu, QFont::Normal,
                       nong_ ? GiaoDien::hongNhat : k.chuPhu);
    const QFont f = GiaoDien::font(coChu);
    const QRectF vung = khungChu();
    p.setFont(f);
    p.setPen(k.chu);
    ChuVe::veCat(p, vung.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, chuHien(), f,
                 vung.width() + 0.5);
}
