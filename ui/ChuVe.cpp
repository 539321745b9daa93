#include "ui/ChuVe.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

ChuVe::ChuVe(const QString& chu, qreal co, int trongLuong, QColor GiaoDien::Kinh::*mau, QWidget* parent)
    : QWidget(parent), chu_(chu), co_(co), trongLuong_(trongLuong), font_(GiaoDien::font(co, trongLuong)), mau_(mau) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ChuVe::setChu(const QString& chu) {
    if (chu == chu_) return;
    chu_ = chu;
    doi();
}

void ChuVe::setMau(QColor GiaoDien::Kinh::*mau) {
    mau_ = mau;
    update();
}

void ChuVe::setMauRieng(std::optional<QColor> mau) {
    mauRieng_ = mau;
    update();
}

void ChuVe::setDoMo(qreal doMo) {
    doMo_ = doMo;
    update();
}

void ChuVe::setTracking(qreal tracking) {
    tracking_ = tracking;
    font_ = GiaoDien::font(co_, trongLuong_, tracking_);
    doi();
}

void ChuVe::setXuongDong(bool xuongDong) {
    xuongDong_ = xuongDong;
    QSizePolicy sp(QSizePolicy::Preferred, xuongDong ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    sp.setHeightForWidth(xuongDong);
    setSizePolicy(sp);
    doi();
}

void ChuVe::setCanh(Qt::Alignment canh) {
    canh_ = canh;
    update();
}

QColor ChuVe::mauHienTai() const {
    QColor c = mauRieng_ ? *mauRieng_ : GiaoDien::kinh(GiaoDien::cheDo(this)).*mau_;
    c.setAlphaF(c.alphaF() * doMo_);
    return c;
}

void ChuVe::doi() {
    updateGeometry();
    update();
}

qreal ChuVe::caoDong() const {
    return QFontMetricsF(font_).height();
}

QString ChuVe::chuDeDung() const {
    QString s = chu_;
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

qreal ChuVe::rongTuNhien() const {
    qreal rong = 0;
    const QFontMetricsF fm(font_);
    for (const QString& dong : chu_.split(QLatin1Char('\n'))) rong = qMax(rong, fm.horizontalAdvance(dong));
    return rong;
}

qreal ChuVe::dungDong(QTextLayout& bo, qreal rong) const {
    bo.setText(chuDeDung());
    bo.setFont(font_);
    QTextOption tuyChon;
    tuyChon.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    bo.setTextOption(tuyChon);
    bo.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine dong = bo.createLine();
        if (!dong.isValid()) break;
        dong.setLineWidth(rong);
        dong.setPosition(QPointF(0, y));
        y += dong.height();
    }
    bo.endLayout();
    return y;
}

QSize ChuVe::sizeHint() const {
    const int rong = int(std::ceil(rongTuNhien()));
    if (!xuongDong_) return {rong, int(std::ceil(caoDong()))};
    return {rong, heightForWidth(rong)};
}

QSize ChuVe::minimumSizeHint() const {
    if (!xuongDong_) return {0, int(std::ceil(caoDong()))};
    // Wrapped text can be narrow; its height then comes from heightForWidth, so the minimum
    // stays one line lest a layout reserve the height of the narrowest wrap.
    return {qMin(int(std::ceil(rongTuNhien())), int(std::ceil(co_ * 6))), int(std::ceil(caoDong()))};
}

int ChuVe::heightForWidth(int w) const {
    if (!xuongDong_) return int(std::ceil(caoDong()));
    if (chu_.isEmpty()) return int(std::ceil(caoDong()));
    QTextLayout bo;
    return int(std::ceil(dungDong(bo, qMax(1, w))));
}

void ChuVe::paintEvent(QPaintEvent*) {
    if (chu_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(mauHienTai());
    if (!xuongDong_) {
        const QString hien = QFontMetricsF(font_).elidedText(chu_, Qt::ElideRight, width());
        p.drawText(QRectF(rect()), int(canh_) | Qt::TextSingleLine, hien);
        return;
    }
    QTextLayout bo;
    dungDong(bo, width());
    bo.draw(&p, QPointF(0, 0));
}
