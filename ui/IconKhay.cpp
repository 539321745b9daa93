/*
 * Builds the tray image by filling the logo's rectangle with one colour, masking it with the
 * logo's alpha, then adding a dot when there are unread items.
 */
#include "ui/IconKhay.h"

#include "ui/GiaoDien.h"

#include <QPainter>

#include <cmath>

namespace IconKhay {

QImage ve(const QImage& logo, int chuaDoc, bool panelToi, qreal tiLe) {
    if (logo.isNull() || logo.height() <= 0) return {};
    const qreal w = qreal(logo.width()) * cao / logo.height();
    const qreal rong = chuaDoc >= 1 ? w + 4 : w;
    // Rounded up so a fractional width is not cut off: a 132 by 168 logo is 14.14 wide, and the
    // dot spans 10.14 to 18.14.
    QImage anh(int(std::ceil(rong * tiLe)), int(std::ceil(cao * tiLe)), QImage::Format_ARGB32_Premultiplied);
    anh.setDevicePixelRatio(tiLe);
    anh.fill(Qt::transparent);
    QPainter p(&anh);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF khungLogo(0, 0, w, cao);
    p.fillRect(khungLogo, panelToi ? Qt::white : Qt::black);
    // The tint stays only where the logo is opaque.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(khungLogo, logo);
    // Without this the dot would be drawn as another mask.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (chuaDoc >= 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(GiaoDien::hong);
        p.drawEllipse(QRectF(w - 4, 0, dot, dot));
    }
    return anh;
}

}  // namespace IconKhay
