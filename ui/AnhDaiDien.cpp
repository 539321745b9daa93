/*
 * Paints a picture or an initial clipped to a centred circle. The setters store a changed value
 * and schedule a repaint, and paintEvent derives the scaling and the letter afresh from the stored
 * values each time. The size is set at construction, and the fixed size policy holds layouts to
 * the hint.
 */
#include "ui/AnhDaiDien.h"

#include "ui/GiaoDien.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

AnhDaiDien::AnhDaiDien(const QImage& anh, const QString& ten, qreal co, QWidget* parent)
    : QWidget(parent), anh_(anh), ten_(ten), co_(co) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AnhDaiDien::setAnh(const QImage& anh) {
    // Compares identity, not pixels: a copy sharing its data is skipped cheaply, while an equal
    // picture decoded separately still repaints.
    if (anh.cacheKey() == anh_.cacheKey() || (anh.isNull() && anh_.isNull())) return;
    anh_ = anh;
    update();
}

void AnhDaiDien::setTen(const QString& ten) {
    if (ten == ten_) return;
    ten_ = ten;
    update();
}

QString AnhDaiDien::chuDau(const QString& ten) {
    if (ten.isEmpty()) return {};
    // The first character is near the start; a name of megabytes is not scanned whole.
    QTextBoundaryFinder tim(QTextBoundaryFinder::Grapheme, ten.constData(), std::min<qsizetype>(ten.size(), 64));
    // A boundary not found gives -1, and one code unit is taken instead.
    const qsizetype het = tim.toNextBoundary();
    return ten.left(het > 0 ? het : 1).toUpper();
}

QSize AnhDaiDien::sizeHint() const {
    const int c = int(std::ceil(co_));
    return {c, c};
}

void AnhDaiDien::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF o((width() - co_) / 2, (height() - co_) / 2, co_, co_);
    QPainterPath tron;
    tron.addEllipse(o);
    p.save();
    p.setClipPath(tron);
    if (!anh_.isNull()) {
        // Fill the square keeping the picture's proportions; the overflow is cut by the circle.
        const QSizeF phu = QSizeF(anh_.size()).scaled(o.size(), Qt::KeepAspectRatioByExpanding);
        // A 200x100 picture in a 40-wide circle scales to 80x40, so 20 is cut from each side.
        p.drawImage(
            QRectF(o.center().x() - phu.width() / 2, o.center().y() - phu.height() / 2, phu.width(), phu.height()),
            anh_);
    } else {
        p.fillRect(o, GiaoDien::gradient());
        const QString chu = chuDau(ten_);
        if (!chu.isEmpty()) {
            p.setFont(GiaoDien::font(co_ * 0.42, QFont::Bold));
            p.setPen(Qt::white);
            p.drawText(o, Qt::AlignCenter | Qt::TextSingleLine, chu);
        } else {
            GiaoDien::veKyHieu(p, o, QStringLiteral("person.fill"), co_ * 0.45, QFont::Normal, Qt::white);
        }
    }
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 89), 1));
    p.setBrush(Qt::NoBrush);
    // The pen straddles its path, so the half-unit inset keeps the ring within the circle.
    p.drawEllipse(o.adjusted(0.5, 0.5, -0.5, -0.5));
}
