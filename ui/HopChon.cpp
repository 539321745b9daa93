/*
 * Draws a combo box by hand and deals in entry codes instead of indexes. A pick by the user goes
 * from the activated signal to maDuocChon, while chonMa sets the entry from code without that
 * signal. Painting takes its colours from the scheme in force and leaves the pop-up list to
 * QComboBox.
 */
#include "ui/HopChon.h"

#include "ui/ChuVe.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "ui/GiaoDien.h"

namespace {
constexpr qreal le = 10;
constexpr qreal rongMui = 7;
}  // namespace

HopChon::HopChon(QWidget* parent) : QComboBox(parent) {
    setFont(GiaoDien::font(12.5));
    setCursor(Qt::PointingHandCursor);
    // StrongFocus takes clicks and Tab but not the wheel, so scrolling past does not move the
    // focus.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this](int i) { emit maDuocChon(itemData(i).toString()); });
}

void HopChon::chonMa(const QString& ma) {
    // findData gives -1 for an unknown code, which clears the choice; maChon then returns an empty
    // string.
    setCurrentIndex(findData(ma));
}

QString HopChon::maChon() const {
    return currentIndex() < 0 ? QString() : currentData().toString();
}

QSize HopChon::sizeHint() const {
    return {170, int(cao)};
}

QSize HopChon::minimumSizeHint() const {
    return sizeHint();
}

void HopChon::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    // The half-pixel inset centres the frame in a taller widget: height 40 puts its top at 6.5.
    const QRectF khung(0.5, (height() - cao) / 2 + 0.5, width() - 1, cao - 1);
    GiaoDien::veKhung(p, khung, boGoc, k.o, hasFocus() ? GiaoDien::tim : k.vienNut);

    // Up and down chevrons at the trailing end, as a pop-up list shows.
    const qreal x = khung.right() - le - rongMui;
    const qreal y = khung.center().y();
    QPainterPath mui;
    mui.moveTo(x, y - 2);
    mui.lineTo(x + rongMui / 2, y - 5.5);
    mui.lineTo(x + rongMui, y - 2);
    mui.moveTo(x, y + 2);
    mui.lineTo(x + rongMui / 2, y + 5.5);
    mui.lineTo(x + rongMui, y + 2);
    p.setPen(QPen(k.chuPhu, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mui);

    // The text stops 6 before the chevrons: at width 170 it runs from 10.5 to 146.5.
    const QRectF chu(khung.left() + le, khung.top(), x - 6 - khung.left() - le, khung.height());
    p.setFont(font());
    p.setPen(k.chu);
    ChuVe::veCat(p, chu, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText(), font(), chu.width());
}

void HopChon::wheelEvent(QWheelEvent* e) {
    e->ignore();
}
