/*
 * Sets up wrapped ChuVe text whose theme colour follows the dimmed flag.
 */
#include "pages/Nhan.h"

Nhan::Nhan(const QString& chu, qreal co, bool mo, QWidget* parent)
    : ChuVe(chu, co, QFont::Normal, mo ? &GiaoDien::Kinh::chuNhat : &GiaoDien::Kinh::chuPhu, parent), mo_(mo) {
    setXuongDong(true);
    setCanh(Qt::AlignLeft | Qt::AlignTop);
}

void Nhan::setMo(bool mo) {
    // mo_ matches the colour last set, so an equal value needs no work.
    if (mo == mo_) return;
    mo_ = mo;
    setMau(mo ? &GiaoDien::Kinh::chuNhat : &GiaoDien::Kinh::chuPhu);
}
