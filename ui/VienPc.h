#pragma once
// The machine pill of the top bar: a pulse symbol (green while readings arrive), the
// machine's short name, the temperatures when there are any, a thin rule and a power symbol
// (bright while readings arrive), 8 apart on a 34-high capsule with a button border that
// takes the hover fill under the pointer.
#include "ui/NutCoBan.h"

class VienPc : public NutCoBan {
    Q_OBJECT
public:
    VienPc(const QString& ten, const QString& chu2, bool dangDo, QWidget* parent = nullptr);

    void setTen(const QString& ten);
    // An empty text hides the second item.
    void setChu2(const QString& chu2);
    void setDangDo(bool dangDo);

    const QString& ten() const { return ten_; }
    // Each item's frame, in the widget's coordinates: pulse, name, temperatures (empty when
    // hidden), rule, power. A pill narrower than its content gives the name what is left, cut
    // with an ellipsis.
    QList<QRectF> khungMuc() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;


protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<QRectF> khungMuc(qreal rongTen) const;
    // Everything but the name, with the padding.
    qreal rongCoDinh() const;

    QString ten_, chu2_;
    // The name's one-line form and its width.
    QString tenHien_;
    qreal rongTen_ = 0;
    bool dangDo_;
};
