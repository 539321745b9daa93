#pragma once
// A one-point rule between sections, in the palette's divider colour: across the layout
// (ngang) or down it.
#include "ui/GiaoDien.h"

#include <QPainter>
#include <QWidget>

class Ke : public QWidget {
public:
    explicit Ke(bool ngang, QWidget* parent = nullptr) : QWidget(parent) {
        if (ngang)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), GiaoDien::kinh(GiaoDien::cheDo(this)).ke);
    }
};
