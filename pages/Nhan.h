#pragma once
// The pages' secondary label: plain text at `co` points, regular weight, wrapped onto as many
// lines as the width needs (never cut), in the secondary text colour, or the faint one when
// dimmed.
#include "ui/ChuVe.h"

class Nhan : public ChuVe {
    Q_OBJECT
public:
    Nhan(const QString& chu, qreal co, bool mo = false, QWidget* parent = nullptr);

    bool mo() const { return mo_; }
    void setMo(bool mo);

private:
    bool mo_;
};
