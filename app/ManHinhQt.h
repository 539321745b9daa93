#pragma once
// The displays as the windowing system lists them; a display's name is its identifier.
#include "app/CongManHinh.h"

class ManHinhQt : public CongManHinh {
public:
    QList<ManHinh> danhSach() const override;
};
