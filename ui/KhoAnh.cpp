#include "ui/KhoAnh.h"

#include <QPainter>

#include <mutex>

// Resources of a static library are registered by hand, from code that is surely linked. The
// macro declares its function in the enclosing namespace, so it stays outside the kit's.
static void napQuorvel() {
    static std::once_flag mot;
    std::call_once(mot, [] { Q_INIT_RESOURCE(quorvel); });
}

namespace GiaoDien {

void napTaiNguyen() {
    napQuorvel();
}

QImage anh(const QString& ten) {
    if (ten.isEmpty() || ten.contains(QLatin1Char('/'))) return {};
    napTaiNguyen();
    QImage ra(QStringLiteral(":/Anh/") + ten + QStringLiteral(".png"));
    return ra;
}

const QImage& logoSm() {
    static const QImage a = anh(QStringLiteral("logo-brisnel-sm"));
    return a;
}

const QImage& logoChim() {
    static const QImage a = anh(QStringLiteral("logo-brisnel-chim"));
    return a;
}

const QImage& vessa() {
    static const QImage a = anh(QStringLiteral("vessa-96"));
    return a;
}

QImage anhKhuon(const QImage& nguon, qreal cao, qreal tiLe) {
    if (nguon.isNull() || nguon.height() <= 0 || cao <= 0 || tiLe <= 0) return {};
    const qreal rong = nguon.width() * cao / nguon.height();
    QImage ra(qMax(1, qRound(rong * tiLe)), qMax(1, qRound(cao * tiLe)), QImage::Format_ARGB32_Premultiplied);
    ra.fill(Qt::black);
    {
        QPainter p(&ra);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QRectF(ra.rect()), nguon);
    }
    ra.setDevicePixelRatio(tiLe);
    return ra;
}

}  // namespace GiaoDien
