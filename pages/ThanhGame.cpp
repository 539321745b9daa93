/*
 * Paints a rounded track and a gradient fill whose width comes from rongDay(), using the minutes
 * and peak last given to dat().
 */
#include "pages/ThanhGame.h"

#include <QPainter>
#include <algorithm>

#include "ui/GiaoDien.h"

ThanhGame::ThanhGame(qint64 phut, qint64 dinh, QWidget* parent) : QWidget(parent), phut_(phut), dinh_(dinh) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(cao));
}

void ThanhGame::dat(qint64 phut, qint64 dinh) {
    if (phut == phut_ && dinh == dinh_) return;
    phut_ = phut;
    dinh_ = dinh;
    update();
}

qint64 ThanhGame::dinhCua(const QList<ThongTin::GameHoSo>& ds) {
    qint64 dinh = 1;
    // A game without a minute count counts as 0, and starting from 1 keeps an empty list from
    // yielding a zero divisor.
    for (const auto& g : ds) dinh = std::max(dinh, g.phut.value_or(0));
    return dinh;
}

qreal ThanhGame::rongDay(qint64 phut, qint64 dinh, qreal rong) {
    // 30 minutes of a peak of 120 fill 50 of a 200 track; 1 of 1000 gives 0.2 and is raised to 6.
    return std::max(dayToiThieu, qreal(phut) * rong / qreal(std::max<qint64>(dinh, 1)));
}

QSize ThanhGame::sizeHint() const {
    return {60, int(cao)};
}

void ThanhGame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Fully rounded ends with circular arcs, also on a stub narrower than the bar is high.
    const auto vienThuoc = [&p](const QRectF& o) {
        const qreal r = std::min(o.width(), o.height()) / 2;
        p.drawRoundedRect(o, r, r);
    };
    const QRectF ranh(0, 0, width(), cao);
    p.setBrush(GiaoDien::kinh(GiaoDien::cheDo(this)).ranh);
    vienThuoc(ranh);
    p.setBrush(GiaoDien::gradientNgang());
    // Capped at the track, since the minimum stub or minutes above the peak could overshoot it.
    vienThuoc(QRectF(0, 0, std::min(rongDay(phut_, dinh_, width()), ranh.width()), cao));
}
