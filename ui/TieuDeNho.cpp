/*
 * Draws a section title on one line where it fits and wraps it where it does not. motDong()
 * decides this for both heightForWidth() and paintEvent(), so the height reserved suits the way
 * the text is drawn.
 */
#include "ui/TieuDeNho.h"

#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal tren = 6;
constexpr qreal duoi = 2;
QFont fontTieuDe() {
    return GiaoDien::font(10.5, QFont::DemiBold, 1);
}
}  // namespace

TieuDeNho::TieuDeNho(const QString& chu, QWidget* parent) : QWidget(parent), chu_(chu) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Minimum);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void TieuDeNho::setChu(const QString& chu) {
    if (chu == chu_) return;
    chu_ = chu;
    updateGeometry();
    update();
}

bool TieuDeNho::motDong(int w) const {
    // Rounded up just as in sizeHint(), so a title given exactly its hinted width counts as
    // fitting.
    return chu_.isEmpty() || std::ceil(QFontMetricsF(fontTieuDe()).horizontalAdvance(chu_)) <= w;
}

QSize TieuDeNho::sizeHint() const {
    const int rong = int(std::ceil(QFontMetricsF(fontTieuDe()).horizontalAdvance(chu_)));
    return {rong, heightForWidth(rong)};
}

QSize TieuDeNho::minimumSizeHint() const {
    // Zero width lets a layout squeeze the title, which then wraps; the height is that of one
    // line.
    return {0, int(std::ceil(tren + QFontMetricsF(fontTieuDe()).height() + duoi))};
}

int TieuDeNho::heightForWidth(int w) const {
    // Too narrow for one line, the title wraps rather than losing letters.
    const QFontMetricsF fm(fontTieuDe());
    // The huge height leaves the width as the only limit on wrapping.
    const qreal cao = motDong(w) ? fm.height() : fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, chu_).height();
    return int(std::ceil(tren + qMax(cao, fm.height()) + duoi));
}

void TieuDeNho::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont f = fontTieuDe();
    p.setFont(f);
    p.setPen(GiaoDien::kinh(GiaoDien::cheDo(this)).chuNhat);
    p.drawText(QRectF(0, tren, width(), height() - tren - duoi),
               Qt::AlignLeft | Qt::AlignTop | (motDong(width()) ? Qt::TextSingleLine : Qt::TextWordWrap), chu_);
}
