/*
 * Draws a sidebar row by stacking a symbol and a label whose font shrinks with its width, over the
 * background that NutRay supplies.
 */
#include "ui/MucRay.h"

#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

MucRay::MucRay(QString icon, QString chu, bool chon, std::function<void()> bam, QWidget* parent)
    : NutRay(QSize(rong, cao), chon, std::move(bam), parent), icon_(std::move(icon)), chu_(std::move(chu)) {}

qreal MucRay::coChu(const QString& chu) {
    // Too wide for the row: shrink down to 0.8 of the size (and cut what still does not fit).
    const qreal rongChu = QFontMetricsF(GiaoDien::font(11, QFont::DemiBold)).horizontalAdvance(chu);
    // A label 100 wide gets 11 × 92 / 100 = 10.12; from 115 upwards the ratio stops at 0.8, which
    // gives 8.8.
    return rongChu > rong ? 11 * std::max(0.8, rong / rongChu) : 11;
}

void MucRay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    veNen(p);
    const QColor mau = chon() ? k.chu : k.chuNhat;

    // Symbol over label, 6 apart, the pair centred.
    const qreal kh = GiaoDien::kichKyHieu(19);
    const qreal cho = rong;
    const QFont f = GiaoDien::font(coChu(chu_), QFont::DemiBold);
    const QFontMetricsF fm(f);
    const qreal caoChu = fm.height();
    // The label's height comes from the font already shrunk, so the pair stays centred for small
    // labels too.
    const qreal y0 = (cao - (kh + 6 + caoChu)) / 2;
    GiaoDien::veKyHieu(p, QRectF((rong - kh) / 2, y0, kh, kh), icon_, 19, QFont::Medium, mau);
    p.setFont(f);
    // Needed for the text: veNen leaves the painter without a pen when it draws a fill.
    p.setPen(mau);
    const QRectF khungChu(0, y0 + kh + 6, cho, caoChu);
    ChuVe::veCat(p, khungChu, Qt::AlignHCenter | Qt::AlignTop, chu_, f, cho);
}
