/*
 * Paints the logo's shape filled with a gradient. The widget centres a box of the logo's
 * proportions and hands it to the static ve, which other widgets can call with their own painter
 * and frame. ve builds the picture in a separate layer, so its masking and erasing cannot touch
 * what the painter has already drawn.
 */
#include "ui/LogoBrisnel.h"

#include "ui/GiaoDien.h"

#include <QPainter>

#include <cmath>

LogoBrisnel::LogoBrisnel(qreal cao, const QLinearGradient& gradient, QWidget* parent)
    : QWidget(parent), cao_(cao), gradient_(gradient) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A hidden widget takes no room in a layout, so a missing image leaves no gap.
    if (GiaoDien::logoSm().isNull()) hide();
}

void LogoBrisnel::setGradient(const QLinearGradient& gradient) {
    gradient_ = gradient;
    update();
}

QSizeF LogoBrisnel::kich() const {
    if (GiaoDien::logoSm().isNull()) return {0, 0};
    return {cao_ * 132 / 168, cao_};
}

QSize LogoBrisnel::sizeHint() const {
    const QSizeF k = kich();
    return {int(std::ceil(k.width())), int(std::ceil(k.height()))};
}

void LogoBrisnel::ve(QPainter& p, const QRectF& khung, const QLinearGradient& gradient) {
    ve(p, khung, gradient, GiaoDien::logoSm());
}

void LogoBrisnel::ve(QPainter& p, const QRectF& khung, const QLinearGradient& gradient, const QImage& logo) {
    if (logo.isNull() || khung.isEmpty()) return;
    // The image fitted inside the frame, keeping its proportions.
    QSizeF vua = QSizeF(logo.size()).scaled(khung.size(), Qt::KeepAspectRatio);
    const QRectF dich(khung.center().x() - vua.width() / 2, khung.center().y() - vua.height() / 2, vua.width(),
                      vua.height());
    // The gradient is painted into a layer at the resolution it is drawn at (the painter's
    // scale: a widget rendered into a scale-2 image reports its own screen's ratio), then cut
    // to the logo's opaque parts.
    const QTransform t = p.deviceTransform();
    // The length of the transformed x axis gives the scale even under rotation. It is held at 1 or
    // more, so a shrunken view still gets a full-size layer.
    const qreal tiLe = qMax<qreal>(1, std::hypot(t.m11(), t.m12()));
    const QSize diem = (khung.size() * tiLe).toSize().expandedTo(QSize(1, 1));
    QImage lop(diem, QImage::Format_ARGB32_Premultiplied);
    lop.setDevicePixelRatio(tiLe);
    lop.fill(Qt::transparent);
    {
        QPainter q(&lop);
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        // The fill covers the whole frame, so an ObjectMode gradient spans the frame rather than
        // the fitted image.
        q.fillRect(QRectF(QPointF(0, 0), khung.size()), gradient);
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(dich.translated(-khung.topLeft()), logo);
        // What lies outside the fitted image shows nothing.
        q.setCompositionMode(QPainter::CompositionMode_Clear);
        const QRectF ngoai(QPointF(0, 0), khung.size());
        const QRectF trong = dich.translated(-khung.topLeft());
        // The mask above acts just within the image's rectangle, so the gradient around it has to
        // be erased in four strips. In a 100 by 100 frame a 132 by 168 logo is 78.57 wide, leaving
        // 10.71 to clear on each side.
        q.fillRect(QRectF(0, 0, ngoai.width(), trong.top()), Qt::transparent);
        q.fillRect(QRectF(0, trong.bottom(), ngoai.width(), ngoai.height() - trong.bottom()), Qt::transparent);
        q.fillRect(QRectF(0, 0, trong.left(), ngoai.height()), Qt::transparent);
        q.fillRect(QRectF(trong.right(), 0, ngoai.width() - trong.right(), ngoai.height()), Qt::transparent);
    }
    p.drawImage(khung.topLeft(), lop);
}

void LogoBrisnel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSizeF k = kich();
    ve(p, QRectF((width() - k.width()) / 2, (height() - k.height()) / 2, k.width(), k.height()), gradient_);
}
