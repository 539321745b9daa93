#pragma once
// The memory tile: RAM and GPU memory in use, each with its figures and a bar, and the network
// rates when the snapshot has them.
#include "dashboard/BoiCanhO.h"

#include <QRectF>

class QPainter;

void veBoNho(QPainter& p, const QRectF& r, const BoiCanhO& o);
