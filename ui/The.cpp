/*
 * Paints a rounded panel behind one content widget, held in a box layout whose margins are the
 * padding. Replacing the content goes through setNoi(), while setNhan() only changes the fill.
 */
#include "ui/The.h"

#include "ui/GiaoDien.h"

#include <QPainter>
#include <QVBoxLayout>

The::The(QWidget* noi, bool nhan, qreal dem, QWidget* parent)
    : QWidget(parent), bo_(new QVBoxLayout(this)), nhan_(nhan) {
    bo_->setSpacing(0);
    setDem(dem);
    setNoi(noi);
}

void The::setNoi(QWidget* noi) {
    // Without this test, passing the current content again would delete it and then add the dead
    // pointer.
    if (noi == noi_) return;
    if (noi_) {
        bo_->removeWidget(noi_);
        delete noi_;
    }
    noi_ = noi;
    if (noi_) bo_->addWidget(noi_);
}

void The::setNhan(bool nhan) {
    if (nhan == nhan_) return;
    nhan_ = nhan;
    update();
}

void The::setDem(qreal dem) {
    // Layout margins are whole numbers, so a padding of 13.5 becomes 14.
    const int d = qRound(dem);
    bo_->setContentsMargins(d, d, d, d);
}

QColor The::mauNhan(bool sang) {
    QColor c = GiaoDien::tim;
    c.setAlphaF(sang ? 0.12f : 0.28f);
    return c;
}

void The::paintEvent(QPaintEvent*) {
    const GiaoDien::CheDo cs = GiaoDien::cheDo(this);
    const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
    QPainter p(this);
    const QColor nen = nhan_ ? mauNhan(cs == GiaoDien::CheDo::sang) : k.the;
    GiaoDien::veKhung(p, QRectF(rect()), boGoc, nen, k.vien);
}
