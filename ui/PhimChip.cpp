/*
 * Paints a shortcut's text centred on a small rounded card. Measuring and painting both take their
 * font from fontChip(), so the room reserved always matches what is drawn.
 */
#include "ui/PhimChip.h"

#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
QFont fontChip() {
    return GiaoDien::font(12, QFont::DemiBold);
}
}  // namespace

PhimChip::PhimChip(const QString& chu, QWidget* parent) : QWidget(parent), chu_(chu) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PhimChip::sizeHint() const {
    const qreal rong = QFontMetricsF(fontChip()).horizontalAdvance(chu_) + 2 * le;
    // Rounded up: cutting the fraction off would eat into the side padding.
    return {int(std::ceil(rong)), int(cao)};
}

void PhimChip::paintEvent(QPaintEvent*) {
    const auto& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    GiaoDien::veKhung(p, QRectF(rect()), boGoc, k.the, k.vienNut);
    p.setFont(fontChip());
    p.setPen(k.chu);
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, chu_);
}
