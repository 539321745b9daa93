/*
 * Lays out and paints a logo, a thin divider and three left-aligned lines of text, all scaled from
 * one height. The font picked for each line index feeds both kichChu, which measures the text
 * block, and boCuc, which turns the measures into rectangles. sizeHint and paintEvent both read
 * boCuc, so the room asked for and the drawing agree. Nothing is cached: fonts and rectangles are
 * worked out again on each call.
 */
#include "ui/DauLogo.h"

#include "ui/GiaoDien.h"
#include "ui/LogoBrisnel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

const QString DauLogo::tenChuongTrinh = QStringLiteral("QUORVEL");
const QString DauLogo::tenHang = QStringLiteral("BRISNEL");
const QString DauLogo::khauHieu = QStringLiteral("✕ STAY COOL, PLAY HARD ✕");

namespace {

// The index order is shared with fontDong and BoCuc::dong, so the three change together. i must be
// 0 to 2; it is not checked.
const QString& chuDong(int i) {
    static const QString* const dong[] = {&DauLogo::tenChuongTrinh, &DauLogo::tenHang, &DauLogo::khauHieu};
    return *dong[i];
}

}  // namespace

DauLogo::DauLogo(qreal co, QWidget* parent) : QWidget(parent), co_(co) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont DauLogo::fontDong(int i) const {
    switch (i) {
    case 0: {
        const qreal c = co_ * 0.22;
        // Letter spacing grows with the font: co_ 48 gives size 10.56 and spacing 3.168.
        return GiaoDien::font(c, QFont::Black, c * 0.3);
    }
    case 1: {
        const qreal c = co_ * 0.30;
        return GiaoDien::font(c, QFont::DemiBold, c * 0.04);
    }
    default: {
        const qreal c = co_ * 0.17;
        return GiaoDien::font(c, QFont::Normal, c * 0.18);
    }
    }
}

QSizeF DauLogo::kichChu() const {
    qreal rong = 0, cao = 0;
    for (int i = 0; i < 3; ++i) {
        const QFontMetricsF fm(fontDong(i));
        rong = qMax(rong, fm.horizontalAdvance(chuDong(i)));
        cao += fm.height();
    }
    return {rong, cao + 2 * co_ * 0.09};
}

DauLogo::BoCuc DauLogo::boCuc() const {
    BoCuc b;
    const qreal khoang = co_ * 0.24;
    const QSizeF chu = kichChu();
    const qreal cao = qMax(co_, chu.height());
    // In a widget lower than the content, the content's own height is used, so the top starts at 0
    // and not above the widget's edge.
    const qreal giua = qMax<qreal>(height(), cao) / 2;
    qreal x = 0;
    if (!GiaoDien::logoSm().isNull()) {
        b.logo = QRectF(0, giua - co_ / 2, co_ * 132 / 168, co_);
        x = b.logo.right() + khoang;
    }
    const qreal rongVach = qMax<qreal>(co_ * 0.03, 1);
    b.vach = QRectF(x, giua - co_ / 2, rongVach, co_);
    // With co_ 48 and a logo, the logo is 37.71 wide, the divider starts at 49.23 and the text at
    // 62.19.
    x = b.vach.right() + khoang;
    qreal y = giua - chu.height() / 2;
    for (int i = 0; i < 3; ++i) {
        const QFontMetricsF fm(fontDong(i));
        b.dong[i] = QRectF(x, y, fm.horizontalAdvance(chuDong(i)), fm.height());
        y += fm.height() + co_ * 0.09;
    }
    return b;
}

QSize DauLogo::sizeHint() const {
    const QSizeF chu = kichChu();
    const BoCuc b = boCuc();
    return {int(std::ceil(b.dong[0].left() + chu.width())), int(std::ceil(qMax(co_, chu.height())))};
}

void DauLogo::paintEvent(QPaintEvent*) {
    const GiaoDien::CheDo cs = GiaoDien::cheDo(this);
    const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
    const BoCuc b = boCuc();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!b.logo.isEmpty()) LogoBrisnel::ve(p, b.logo, GiaoDien::gradientNhan(cs));

    QColor vach = k.chu;
    vach.setAlphaF(vach.alphaF() * 140 / 255);
    p.fillRect(b.vach, vach);

    // The program's name is filled with the gradient laid over its own line.
    QPainterPath ten;
    const QFont f0 = fontDong(0);
    // addText takes a baseline point, hence the ascent added to the line's top.
    ten.addText(b.dong[0].left(), b.dong[0].top() + QFontMetricsF(f0).ascent(), f0, tenChuongTrinh);
    p.fillPath(ten, GiaoDien::theoKhung(GiaoDien::gradientNhan(cs), b.dong[0]));

    p.setFont(fontDong(1));
    p.setPen(k.chu);
    p.drawText(b.dong[1], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tenHang);
    QColor mo = k.chu;
    mo.setAlphaF(mo.alphaF() * 0.75f);
    p.setFont(fontDong(2));
    p.setPen(mo);
    p.drawText(b.dong[2], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, khauHieu);
}
