#include "ui/NutTron.h"

#include "ui/GiaoDien.h"

#include <QPainter>

#include <cmath>

NutTron::NutTron(const QString& icon, qreal co, QWidget* parent) : QAbstractButton(parent), icon_(icon), co_(co) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &NutTron::bam);
}

QSize NutTron::sizeHint() const {
    const int c = int(std::ceil(co_));
    return {c, c};
}

void NutTron::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void NutTron::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void NutTron::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF khung((width() - co_) / 2, (height() - co_) / 2, co_, co_);
    if (hover_) {
        p.setPen(Qt::NoPen);
        p.setBrush(k.theHover);
        p.drawEllipse(khung);
    }
    GiaoDien::veKyHieu(p, khung, icon_, co_ * 0.4, QFont::Medium, k.chuPhu);
}
