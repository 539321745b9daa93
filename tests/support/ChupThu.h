#pragma once
// Renders a view as a window would show it at scale 2, in a chosen colour scheme, for tests
// that check its pixels. With QUORVEL_PNG_DIR set, each render is also saved there to look at.
// Header-only: tests that include it link the interface kit.
#include "ui/CheDoMau.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace testsupport {

inline QImage veThu(QWidget& w, GiaoDien::CheDo cs, const QString& ten = {}, qreal tiLe = 2) {
    CheDoMau cheDo(nullptr);
    cheDo.datEp(cs);
    cheDo.ganVao(&w);
    QImage anh((QSizeF(w.size()) * tiLe).toSize(), QImage::Format_ARGB32_Premultiplied);
    anh.setDevicePixelRatio(tiLe);
    anh.fill(Qt::transparent);
    // No window background: translucent fills are checked as they are drawn.
    w.render(&anh, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString thuMuc = qEnvironmentVariable("QUORVEL_PNG_DIR");
    if (!thuMuc.isEmpty() && !ten.isEmpty()) {
        // Saved over the glass's top colour, as the views are seen.
        QImage xem(anh.size(), QImage::Format_ARGB32_Premultiplied);
        xem.setDevicePixelRatio(tiLe);
        xem.fill(GiaoDien::kinh(cs).nenTren);
        QPainter p(&xem);
        p.drawImage(0, 0, anh);
        p.end();
        QDir().mkpath(thuMuc);
        xem.save(thuMuc + QLatin1Char('/') + ten + (cs == GiaoDien::CheDo::sang ? "-sang" : "-toi") + ".png");
    }
    return anh;
}

// The colour at a point given in points of a render made by veThu.
inline QColor diem(const QImage& anh, qreal x, qreal y) {
    const qreal t = anh.devicePixelRatio();
    return anh.pixelColor(int(x * t), int(y * t));
}

// Whether two colours agree within `sai` on every component, alpha included.
inline bool gan(const QColor& a, const QColor& b, int sai = 3) {
    return qAbs(a.red() - b.red()) <= sai && qAbs(a.green() - b.green()) <= sai && qAbs(a.blue() - b.blue()) <= sai &&
           qAbs(a.alpha() - b.alpha()) <= sai;
}

}  // namespace testsupport
