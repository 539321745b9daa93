#include "ui/NenKinh.h"

#include "ui/GiaoDien.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

// A glow: an ellipse filling its frame, its colour fading to the same colour fully
// transparent (not to transparent black) at the ellipse's edge.
void veQuang(QPainter& p, const QRectF& khung, const QColor& mau) {
    QRadialGradient g(QPointF(0.5, 0.5), 0.5);
    g.setCoordinateMode(QGradient::ObjectMode);
    QColor trong = mau;
    trong.setAlpha(0);
    g.setColorAt(0, mau);
    g.setColorAt(1, trong);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(khung);
}

QRectF khungQuang(qreal W, qreal H, qreal rong, qreal cao, qreal x, qreal y) {
    return QRectF(W * x - W * rong / 2, H * y - H * cao / 2, W * rong, H * cao);
}

}  // namespace

NenKinh::NenKinh(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void NenKinh::paintEvent(QPaintEvent*) {
    const GiaoDien::CheDo cs = GiaoDien::cheDo(this);
    const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
    const bool sang = cs == GiaoDien::CheDo::sang;
    const qreal W = width(), H = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient nen(QPointF(0.15 * W, 0), QPointF(0.85 * W, H));
    nen.setColorAt(0, k.nenTren);
    nen.setColorAt(1, k.nenDuoi);
    p.fillRect(rect(), nen);

    veQuang(p, khungQuang(W, H, 0.95, 1.15, 0.90, 0.02), sang ? QColor(120, 150, 255, 110) : QColor(52, 120, 245, 120));
    QColor b = sang ? GiaoDien::hong : GiaoDien::tim;
    b.setAlpha(sang ? 60 : 80);
    veQuang(p, khungQuang(W, H, 0.75, 1.00, 0.08, 0.90), b);
    veQuang(p, khungQuang(W, H, 0.55, 0.95, 0.68, 0.78), sang ? QColor(255, 255, 255, 140) : QColor(2, 6, 22, 150));
}
