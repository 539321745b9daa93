/*
 * Shows a name and a figure on one row, over a track filled by the ratio of the two values. The
 * constructor and setGiaTri() both pass values through huuHan(), so the stored ones are finite or
 * absent. sizeHint(), khungRanh() and paintEvent() share caoHang() and the same fonts, which keeps
 * the measured layout and the drawn one in step.
 */
#include "ui/ThanhDo.h"

#include "core/Chu.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal khoangDoc = 6;
constexpr qreal khoangNgang = 8;
QFont fontTen() {
    return GiaoDien::font(12, QFont::Bold);
}
QFont fontGiaTri() {
    return GiaoDien::font(11);
}
// Turns NaN and the infinities into nullopt. NaN never equals itself, so a stored one would defeat
// the equality test in setGiaTri() and repaint on every call.
std::optional<double> huuHan(std::optional<double> x) {
    return x && std::isfinite(*x) ? x : std::nullopt;
}

}  // namespace

ThanhDo::ThanhDo(const QString& ten, std::optional<double> dung, std::optional<double> tong, QWidget* parent)
    : QWidget(parent), ten_(ten), dung_(huuHan(dung)), tong_(huuHan(tong)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThanhDo::setTen(const QString& ten) {
    if (ten == ten_) return;
    ten_ = ten;
    updateGeometry();
    update();
}

void ThanhDo::setGiaTri(std::optional<double> dung, std::optional<double> tong) {
    dung = huuHan(dung);
    tong = huuHan(tong);
    if (dung == dung_ && tong == tong_) return;
    // Nobody sees a hidden bar (the main window closed to the tray): its figure is measured when
    // it shows again, as the layout is made anew then.
    if (!isVisible()) {
        dung_ = dung;
        tong_ = tong;
        updateGeometry();
        return;
    }
    // Has to be taken before the members change, since sizeHint() formats dung_ and tong_.
    const QSize truoc = sizeHint();
    dung_ = dung;
    tong_ = tong;
    // A new figure of the same width leaves the page's layout as it is.
    if (sizeHint() != truoc) updateGeometry();
    update();
}

QString ThanhDo::chuGiaTri(std::optional<double> dung, std::optional<double> tong) {
    return Chu::boNho(dung, tong);
}

std::optional<qreal> ThanhDo::rongDay(std::optional<double> dung, std::optional<double> tong, qreal rong) {
    // Filtered again here because this static method can be called with values that never went
    // through a widget.
    dung = huuHan(dung);
    tong = huuHan(tong);
    if (!dung || !tong || *tong <= 0) return std::nullopt;
    const double tiLe = *dung / *tong;
    if (std::isnan(tiLe)) return caoRanh;
    // In a track 200 wide, 5.3 of 16 gives 66.25. 0.1 of 16 would give 1.25 and is raised to 8,
    // the track's height, so the rounded ends keep their shape; 20 of 16 stops at 200.
    return qMax(caoRanh, std::min(tiLe, 1.0) * rong);
}

// The taller of the two fonts sets the row, so the name and the figure can be centred on the same
// line.
qreal ThanhDo::caoHang() const {
    return qMax(QFontMetricsF(fontTen()).height(), QFontMetricsF(fontGiaTri()).height());
}

QRectF ThanhDo::khungRanh() const {
    return QRectF(0, caoHang() + khoangDoc, width(), caoRanh);
}

QSize ThanhDo::sizeHint() const {
    const qreal rong = QFontMetricsF(fontTen()).horizontalAdvance(ten_) + khoangNgang +
                       QFontMetricsF(fontGiaTri()).horizontalAdvance(chuGiaTri(dung_, tong_));
    return {int(std::ceil(rong)), int(std::ceil(caoHang() + khoangDoc + caoRanh))};
}

void ThanhDo::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = caoHang();
    const QString giaTri = chuGiaTri(dung_, tong_);
    const QFontMetricsF mGt(fontGiaTri());
    const qreal rongGt = mGt.horizontalAdvance(giaTri);
    p.setFont(fontTen());
    p.setPen(k.chu);
    // The figure keeps its full width and the name gives way: in a bar 200 wide with a figure of
    // 60, the name gets 200 - 60 - 8 = 132. A bar too narrow for both leaves it 0, not a negative
    // width.
    const qreal choTen = qMax<qreal>(0, width() - rongGt - khoangNgang);
    ChuVe::veCat(p, QRectF(0, 0, choTen, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ten_, fontTen(),
                 choTen);
    p.setFont(fontGiaTri());
    p.setPen(k.chuPhu);
    // The extra unit on the left is slack against rounding; the right edge stays on the bar's
    // edge.
    p.drawText(QRectF(width() - rongGt - 1, 0, rongGt + 1, h), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               giaTri);

    const QRectF ranh = khungRanh();
    GiaoDien::veKhung(p, ranh, caoRanh / 2, k.ranh);
    if (const auto day = rongDay(dung_, tong_, ranh.width()))
        GiaoDien::veKhung(p, QRectF(ranh.left(), ranh.top(), *day, caoRanh), caoRanh / 2, GiaoDien::gradientNgang());
}
