#include "capture/AnhChup.h"

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>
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

QImage AnhChup::ve(const QSizeF& diem, const std::function<void(QPainter&)>& ve) {
    const std::optional<QSize> co = coPixel(diem);
    if (!co) return {};
    QImage anh(*co, QImage::Format_ARGB32_Premultiplied);
    if (anh.isNull()) return {};
    anh.setDevicePixelRatio(tiLe);
    anh.fill(Qt::transparent);
    QPainter p(&anh);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(QPointF(0, 0), diem));
    ve(p);
    p.end();
    return anh;
}

QImage AnhChup::ve(QWidget& w, const QSizeF& diem) {
    if (!coPixel(diem)) return {};
    // Widgets measure whole points: a fractional side is covered by the next whole one and the
    // image edge cuts it.
    w.resize(int(std::ceil(diem.width())), int(std::ceil(diem.height())));
    return ve(diem, [&w](QPainter& p) { w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren); });
}

std::optional<QString> AnhChup::ghi(const QImage& anh, const QString& duong) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!anh.save(&buf, "PNG")) return QStringLiteral("PNG encoding failed");
    QSaveFile f(duong);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    if (f.write(png) != png.size()) {
        const QString loi = f.errorString();
        f.cancelWriting();
        return loi;
    }
    if (!f.commit()) return f.errorString();
    return std::nullopt;
}
