#pragma once
// What the board gives a tile painter besides the painter and the tile's content rectangle: the
// style and the snapshot it reads, and the text rule it draws every text with.
#include "dashboard/ChuBang.h"
#include "dashboard/model/DuLieuBang.h"
#include "dashboard/model/KieuBang.h"

struct BoiCanhO {
    const KieuBang& k;
    const DuLieuBang& du;
    ChuBang& chu;
};
