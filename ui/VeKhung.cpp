/*
 * Fills a rounded shape, then strokes it in a second pass, and leaves the painter's state as it
 * was.
 */
#include "ui/VeKhung.h"

#include <QPainter>

namespace GiaoDien {

void veKhung(QPainter& p, const QRectF& khung, qreal bo, const QBrush& nen, const QColor& vien, qreal netVien) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(nen);
    p.drawRoundedRect(khung, bo, bo);
    if (vien.alpha() > 0 && netVien > 0) {
        // A pen straddles its path, so the path moves in by half the pen: width 1 and radius 12
        // give an inset of 0.5 and a radius of 11.5.
        const qreal nua = netVien / 2;
        p.setPen(QPen(vien, netVien));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(khung.adjusted(nua, nua, -nua, -nua), qMax<qreal>(0, bo - nua), qMax<qreal>(0, bo - nua));
    }
    p.restore();
}

}  // namespace GiaoDien
