/*
 * Draws single lines of text for the board, keeping fonts and large rendered texts from one
 * drawing to the next. batDau must come first, since it reads the device's dpi that font sizes
 * depend on. viet flattens and measures a text, places it in its box, clips it and hands it to
 * veDong, which paints it directly or through a kept image. Those images carry the number of the
 * frame that last used them, which khungMoi advances and compares.
 */
#include "dashboard/ChuBang.h"

#include "ui/GiaoDien.h"
#include "ui/MotDong.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QtMath>

#include <cmath>

void ChuBang::batDau(QPainter& p) {
    dpi_ = p.device()->logicalDpiY();
    if (fonts_.size() > 256) fonts_.clear();
}

void ChuBang::khungMoi() {
    ++theHe_;
    // When frame 7 begins, images stamped 6 stay and those stamped 5 or less go.
    for (auto it = chuGiu_.begin(); it != chuGiu_.end();)
        it = it->theHe + 1 < theHe_ ? chuGiu_.erase(it) : std::next(it);
}

void ChuBang::ketThuc() {
    if (chuGiu_.size() > 128) chuGiu_.clear();
}

QFont ChuBang::font(const KieuChu& c) {
    // Sizes are rounded to 1/256 point, so nearly equal sizes share one font.
    const quint64 khoa = (static_cast<quint64>(std::llround(c.co * 256)) << 24) ^ (static_cast<quint64>(c.dam) << 4) ^
                         (static_cast<quint64>(std::llround(dpi_)) << 12);
    auto it = fonts_.constFind(khoa);
    if (it != fonts_.constEnd()) return *it;
    // Lengths are points of the canvas; a font's point size goes through the device's dpi.
    QFont f = GiaoDien::font(c.co, c.dam);
    // At 96 dpi a size of 12 becomes 9 typographic points, which Qt renders as 12 units again.
    f.setPointSizeF(c.co * 72.0 / dpi_);
    f.setWeight(c.dam);
    return *fonts_.insert(khoa, f);
}

ChuBang::KieuChu ChuBang::vua(QPainter& p, const QString& text, KieuChu c, double rong) {
    // A text's width follows its size closely but not exactly (hinting), so the size is
    // corrected until the text is inside.
    for (int lan = 0; lan < 8 && c.co >= 5; ++lan) {
        const double tw = QFontMetricsF(font(c), p.device()).horizontalAdvance(text);
        if (tw <= rong) break;
        // The first pass scales by proportion, later ones by 2%: 20 points measuring 200 in a
        // width of 100 becomes 10, then 9.8 if still too wide. It stops after eight passes or
        // below 5 points, a size viet does not draw.
        c.co *= lan == 0 ? rong / tw : 0.98;
    }
    return c;
}

void ChuBang::viet(QPainter& p, const QString& chuGoc, const KieuChu& c, const QColor& mau, const QRectF& b,
                   Ngang ngang, Doc doc) {
    if (c.co < 5 || chuGoc.isEmpty()) return;
    // One line: a name from outside may hold line breaks, or megabytes.
    const QString text = MotDong::chu(chuGoc);
    const QFont f = font(c);
    const QFontMetricsF fm(f, p.device());
    const double tw = fm.horizontalAdvance(text);
    const double th = fm.height();
    const double x = ngang == Ngang::trai ? b.left() : ngang == Ngang::giua ? b.center().x() - tw / 2 : b.right() - tw;
    const double y = doc == Doc::tren ? b.top() : doc == Doc::giua ? b.center().y() - th / 2 : b.bottom() - th;
    p.save();
    // Intersecting keeps a clip already set on the painter, such as that of a partial redraw.
    p.setClipRect(QRectF(b.left(), b.top() - 2, b.width(), b.height() + 4), Qt::IntersectClip);
    veDong(p, text, c, mau, QPointF(x, y), fm);
    p.restore();
}

void ChuBang::veDong(QPainter& p, const QString& text, const KieuChu& c, const QColor& mau, const QPointF& goc,
                     const QFontMetricsF& fm) {
    const QFont f = font(c);
    const qreal dpr = p.device()->devicePixelRatio();
    // Glyphs this large are filled as paths on every draw; a text that stays the same from one
    // frame to the next is kept as an image instead.
    const bool giu = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster &&
                     p.worldTransform().type() <= QTransform::TxTranslate && c.co * dpr > 64;
    if (!giu) {
        p.setFont(f);
        p.setPen(mau);
        p.drawText(QPointF(goc.x(), goc.y() + fm.ascent()), text);
        return;
    }
    const QString khoa = text + QChar(0x1f) + QString::number(c.co, 'g', 8) + QChar(0x1f) +
                         QString::number(int(c.dam)) + QChar(0x1f) + QString::number(mau.rgba64().toArgb32()) +
                         QChar(0x1f) + QString::number(dpr);
    auto it = chuGiu_.find(khoa);
    if (it == chuGiu_.end()) {
        // One spare point on each side holds antialiased edges; the offset of 1 when placing the
        // image cancels it.
        const QSizeF co(fm.horizontalAdvance(text) + 2, fm.height() + 2);
        QImage anh(QSize(qCeil(co.width() * dpr), qCeil(co.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
        anh.setDevicePixelRatio(dpr);
        anh.fill(Qt::transparent);
        QPainter q(&anh);
        q.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        q.setFont(f);
        q.setPen(mau);
        q.drawText(QPointF(1, 1 + fm.ascent()), text);
        q.end();
        anh.setDevicePixelRatio(1);
        it = chuGiu_.insert(khoa, {anh, 0});
    }
    // Stamped on reuse too, or a text still in use would be dropped.
    it->theHe = theHe_;
    const QPointF thietBi = p.worldTransform().map(goc - QPointF(1, 1)) * dpr;
    p.save();
    p.resetTransform();
    p.scale(1 / dpr, 1 / dpr);
    // Whole device pixels avoid resampling: 18.6 lands on 19.
    p.drawImage(QPointF(std::round(thietBi.x()), std::round(thietBi.y())), it->anh);
    p.restore();
}
