#include "ui/TieuDeNho.h"

#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal tren = 6;
constexpr qreal duoi = 2;
QFont fontTieuDe() {
    return GiaoDien::font(10.5, QFont::DemiBold, 1);
}
}  // namespace

TieuDeNho::TieuDeNho(const QString& chu, QWidget* parent) : QWidget(parent), chu_(chu) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TieuDeNho::setChu(const QString& chu) {
    if (chu == chu_) return;
    chu_ = chu;
    updateGeometry();
    update();
}

QSize TieuDeNho::sizeHint() const {
    const QFontMetricsF fm(fontTieuDe());
    return {int(std::ceil(fm.horizontalAdvance(chu_))), int(std::ceil(tren + fm.height() + duoi))};
}

void TieuDeNho::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont f = fontTieuDe();
    p.setFont(f);
    p.setPen(GiaoDien::kinh(GiaoDien::cheDo(this)).chuNhat);
    const QFontMetricsF fm(f);
    p.drawText(QRectF(0, tren, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(chu_, Qt::ElideRight, width()));
}
