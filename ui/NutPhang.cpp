/*
 * Measures and paints a button whose width follows its label, weight and symbol. sizeHint and
 * paintEvent share fontChu and rongIcon, so the content fits at the hinted size. Each setter that
 * changes one of these therefore also calls updateGeometry.
 */
#include "ui/NutPhang.h"

#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal coIcon = 12;
constexpr qreal khoangIcon = 6;
}  // namespace

NutPhang::NutPhang(const QString& chu, bool chinh, const QString& icon, QWidget* parent)
    : NutCoBan(parent), chinh_(chinh), icon_(icon) {
    setText(chu);
}

void NutPhang::setChu(const QString& chu) {
    if (chu == text()) return;
    // setText schedules the repaint itself, so update() is not called here as it is in the other
    // setters.
    setText(chu);
    updateGeometry();
}

void NutPhang::setChinh(bool chinh) {
    if (chinh == chinh_) return;
    chinh_ = chinh;
    // The two forms use different font weights, so the same label can need another width.
    updateGeometry();
    update();
}

void NutPhang::setIcon(const QString& icon) {
    if (icon == icon_) return;
    icon_ = icon;
    updateGeometry();
    update();
}

QFont NutPhang::fontChu() const {
    return GiaoDien::font(12.5, chinh_ ? QFont::DemiBold : QFont::Normal);
}

qreal NutPhang::rongIcon() const {
    return icon_.isEmpty() ? 0 : GiaoDien::kichKyHieu(coIcon) + khoangIcon;
}

QSize NutPhang::sizeHint() const {
    // Rounded up so the label is not short of a fraction: 14 + 50.3 + 14 = 78.3 becomes 79.
    const qreal rong = le + rongIcon() + QFontMetricsF(fontChu()).horizontalAdvance(text()) + le;
    return {int(std::ceil(rong)), int(cao)};
}

QSize NutPhang::minimumSizeHint() const {
    return sizeHint();
}

void NutPhang::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    const bool bat = isEnabled();
    const bool hover = dangHover() && bat;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(doMoNhan());
    // Replaces the pressed opacity rather than multiplying with it.
    if (!bat) p.setOpacity(0.5);
    const QRectF khung(0, (height() - cao) / 2, width(), cao);

    if (chinh_) {
        GiaoDien::veKhung(p, khung, boGoc, GiaoDien::gradientNgang());
        if (hover) GiaoDien::veKhung(p, khung, boGoc, QColor(255, 255, 255, 41));
    } else {
        GiaoDien::veKhung(p, khung, boGoc, hover ? k.theHover : QColor(Qt::transparent), bat ? k.vienNut : k.vien);
    }

    const QColor mau = chinh_ ? QColor(Qt::white) : k.chu;
    const QFont f = fontChu();
    const QFontMetricsF fm(f);
    const qreal rongChu = fm.horizontalAdvance(text());
    const qreal trong = khung.width() - 2 * le;
    // Capped at the inner width so that long content starts at the left padding instead of before
    // it. In a button 100 wide the inner width is 72: content of 40 starts at x 30, content of 90
    // at x 14.
    const qreal rongNoi = qMin(trong, rongIcon() + rongChu);
    qreal x = khung.left() + (khung.width() - rongNoi) / 2;
    if (!icon_.isEmpty()) {
        const qreal o = GiaoDien::kichKyHieu(coIcon);
        GiaoDien::veKyHieu(p, QRectF(x, khung.center().y() - o / 2, o, o), icon_, coIcon, QFont::Normal, mau);
        x += o + khoangIcon;
    }
    p.setFont(f);
    p.setPen(mau);
    // What is left for the label up to the right padding. It can be negative in a very narrow
    // button, hence the qMax for the rectangle below.
    const qreal conLai = khung.right() - le - x;
    ChuVe::veCat(p, QRectF(x, khung.top(), qMax<qreal>(0, conLai) + 1, cao),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text(), f, conLai + 0.5);
}
