#pragma once
// The displays as the windowing system lists them: the primary one first, then left to right,
// a higher display before a lower one at the same left edge.
#include "app/CongManHinh.h"

class ManHinhQt : public CongManHinh {
public:
    QList<ManHinh> danhSach() const override;
};
