#pragma once
// The event pill of the top bar: a calendar symbol and one line about the next or running
// event on a 34-high capsule with a button border, taking the hover fill under the pointer; an
// urgent event shows a flame in pale pink on a pink tint with a pink border, whatever the
// pointer does.
#include "ui/NutCoBan.h"

class VienSuKien : public NutCoBan {
    Q_OBJECT
public:
    VienSuKien(const QString& chu, bool nong, QWidget* parent = nullptr);

    // The text as given; the pill draws its one-line form.
    void setChu(const QString& chu);
    const QString& chu() const { return chu_; }
    void setNong(bool nong);
    bool nong() const { return nong_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;


protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool nong_;
    QString chu_;
    qreal rongChu_ = 0;
};
