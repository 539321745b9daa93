#pragma once
// The hub's view of the displays that are present.
#include "dashboard/model/ManHinh.h"

#include <QList>

class CongManHinh {
public:
    virtual ~CongManHinh() = default;
    virtual QList<ManHinh> danhSach() const = 0;
};
