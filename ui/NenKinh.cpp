#include "ui/NenKinh.h"

#include "ui/GiaoDien.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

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

void NenKinh::ve(QPainter& p, const QSizeF& size, GiaoDien::CheDo cs) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
    const bool sang = cs == GiaoDien::CheDo::sang;
    const qreal W = size.width(), H = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient nen(QPointF(0.15 * W, 0), QPointF(0.85 * W, H));
    nen.setColorAt(0, k.nenTren);
    nen.setColorAt(1, k.nenDuoi);
    p.fillRect(QRectF(QPointF(0, 0), size), nen);

    veQuang(p, khungQuang(W, H, 0.95, 1.15, 0.90, 0.02), sang ? QColor(120, 150, 255, 110) : QColor(52, 120, 245, 120));
    QColor b = sang ? GiaoDien::hong : GiaoDien::tim;
    b.setAlpha(sang ? 60 : 80);
    veQuang(p, khungQuang(W, H, 0.75, 1.00, 0.08, 0.90), b);
    veQuang(p, khungQuang(W, H, 0.55, 0.95, 0.68, 0.78), sang ? QColor(255, 255, 255, 140) : QColor(2, 6, 22, 150));
    p.restore();
}

void NenKinh::paintEvent(QPaintEvent* e) {
    const GiaoDien::CheDo cs = GiaoDien::cheDo(this);
    QPainter p(this);
    // The scale of what is really drawn on: the window's, or a capture's image.
    const QPaintDevice* dich = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    const qreal tiLe = dich ? dich->devicePixelRatio() : devicePixelRatioF();
    const QSize co(int(std::ceil(width() * tiLe)), int(std::ceil(height() * tiLe)));
    // Only where the kept pixels match the target one for one; anything else is drawn as it is.
    if (p.worldTransform().type() > QTransform::TxTranslate || co.isEmpty()) {
        ve(p, size(), cs);
        return;
    }
    if (giu_.size() != co || giu_.devicePixelRatio() != tiLe || giuCheDo_ != cs) {
        giu_ = QImage(co, QImage::Format_ARGB32_Premultiplied);
        giu_.setDevicePixelRatio(tiLe);
        giu_.fill(Qt::transparent);
        QPainter q(&giu_);
        ve(q, size(), cs);
        giuCheDo_ = cs;
        ++soLanVe_;
    }
    const QRect r = e->rect();
    p.drawImage(QRectF(r), giu_, QRectF(r.x() * tiLe, r.y() * tiLe, r.width() * tiLe, r.height() * tiLe));
}
