#pragma once
// The round symbol button: a symbol at 0.4 × the diameter, medium weight, in the secondary
// text colour, over a circle that takes the hover fill under the pointer. It does not dim
// when disabled.
#include "ui/NutCoBan.h"

class NutTron : public NutCoBan {
    Q_OBJECT
public:
    explicit NutTron(const QString& icon, qreal co = 34, QWidget* parent = nullptr);

    QSize sizeHint() const override;


protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    qreal co_;
};
