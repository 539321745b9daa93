/*
 * Stores the new value before emitting, so slots can read it.
 */
#include "ui/DieuHuong.h"

void DieuHuong::datTrang(Trang t) {
    trang_ = t;
    emit trangDoi();
}

void DieuHuong::datLan(qint64 lan) {
    lan_ = lan;
    emit lanDoi();
}
