#include "capture/AnhChup.h"

#include "capture/GhiTep.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <cmath>

std::optional<QSize> AnhChup::coPixel(const QSizeF& diem) {
    const auto canh = [](qreal d) -> std::optional<int> {
        if (!std::isfinite(d)) return std::nullopt;
        const qreal p = std::ceil(d * tiLe);
        if (p < 1 || p > pixelToiDa) return std::nullopt;
        return int(p);
    };
    const std::optional<int> rong = canh(diem.width());
    const std::optional<int> cao = canh(diem.height());
    if (!rong || !cao) return std::nullopt;
    return QSize(*rong, *cao);
}

namespace {

// Draws with `ve` into a transparent image of `co` pixels showing `diem` points.
QImage veVao(const QSize& co, const QSizeF& diem, const std::function<void(QPainter&)>& ve) {
    QImage anh(co, QImage::Format_ARGB32_Premultiplied);
    if (anh.isNull()) return {};
    anh.setDevicePixelRatio(AnhChup::tiLe);
    anh.fill(Qt::transparent);
    QPainter p(&anh);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(QPointF(0, 0), diem));
    ve(p);
    p.end();
    return anh;
}

}  // namespace

QImage AnhChup::ve(const QSizeF& diem, const std::function<void(QPainter&)>& ve) {
    const std::optional<QSize> co = coPixel(diem);
    if (!co) return {};
    return veVao(*co, diem, ve);
}

QImage AnhChup::ve(QWidget& w, const QSizeF& diem) {
    const std::optional<QSize> co = coPixel(diem);
    if (!co) return {};
    // Widgets measure whole points: a fractional side is covered by the next whole one and the
    // image edge cuts it.
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(int(std::ceil(diem.width())), int(std::ceil(diem.height())));
    w.show();
    // Layouts settle now rather than on the event loop's next turns: wrapped text learns its
    // height only once its width is known, which asks for another pass.
    for (int lan = 0; lan < 4; ++lan) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (w.layout()) w.layout()->activate();
    }
    QImage anh = veVao(*co, diem, [&w](QPainter& p) { w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren); });
    w.hide();
    return anh;
}

std::optional<QString> AnhChup::ghi(const QImage& anh, const QString& duong) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!anh.save(&buf, "PNG")) return QStringLiteral("PNG encoding failed");
    return GhiTep::ghi(png, duong);
}
