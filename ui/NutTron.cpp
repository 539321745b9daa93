/*
 * Paints a symbol and its hover circle in one square of side co_, centred in the widget so the
 * circle stays round whatever the widget's proportions.
 */
#include "ui/NutTron.h"

#include "ui/GiaoDien.h"

#include <QPainter>

#include <cmath>

NutTron::NutTron(const QString& icon, qreal co, QWidget* parent) : NutCoBan(parent), icon_(icon), co_(co) {}

QSize NutTron::sizeHint() const {
    // Rounded up so a fractional diameter is not clipped: 33.5 asks for 34.
    const int c = int(std::ceil(co_));
    return {c, c};
}

void NutTron::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(doMoNhan());
    const QRectF khung((width() - co_) / 2, (height() - co_) / 2, co_, co_);
    if (dangHover()) {
        p.setPen(Qt::NoPen);
        p.setBrush(k.theHover);
        p.drawEllipse(khung);
    }
    GiaoDien::veKyHieu(p, khung, icon_, co_ * 0.4, QFont::Medium, k.chuPhu);
}
