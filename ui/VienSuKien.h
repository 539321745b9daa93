#pragma once
// The event pill of the top bar: a calendar symbol and one line about the next or running
// event on a 34-high capsule with a button border, taking the hover fill under the pointer; an
// urgent event shows a flame in pale pink on a pink tint with a pink border, whatever the
// pointer does. A line too wide for the pill gives up the end of the event's name, never the
// words around it (the state, the time left).
#include "ui/NutCoBan.h"

class VienSuKien : public NutCoBan {
    Q_OBJECT
public:
    VienSuKien(const QString& chu, bool nong, QWidget* parent = nullptr);

    // The text as given; the pill draws its one-line form. `tenTu` and `tenDai` give the part
    // of the text that is cut when it does not fit, the event's name (-1: to the end).
    void setChu(const QString& chu, qsizetype tenTu = 0, qsizetype tenDai = -1);
    const QString& chu() const { return chu_; }
    // What the pill draws at its width, and where.
    QString chuHien() const;
    QRectF khungChu() const;
    void setNong(bool nong);
    bool nong() const { return nong_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool nong_;
    QString chu_;
    qsizetype tenTu_ = 0, tenDai_ = -1;
    // The one-line text in three parts: before the name, the name, after it.
    QString truoc_, ten_, sau_;
    qreal rongChu_ = 0;
    // The width the line needs at the least: its own words whole and a name cut to "…".
    qreal rongToiThieu_ = 0;
};
