#pragma once
// The flat text button, 34 high, corner radius 8, 14 on each side: the primary form is filled
// with the horizontal brand gradient in white semibold text (a white veil under the pointer);
// the secondary form is clear with a border and takes the hover fill under the pointer. An
// optional symbol (12) stands 6 before the label (12.5). Disabled, it is drawn at half
// opacity and ignores clicks.
#include "ui/NutCoBan.h"

class NutPhang : public NutCoBan {
    Q_OBJECT
public:
    explicit NutPhang(const QString& chu, bool chinh = false, const QString& icon = {}, QWidget* parent = nullptr);

    QString chu() const { return text(); }
    void setChu(const QString& chu);
    bool chinh() const { return chinh_; }
    void setChinh(bool chinh);
    void setIcon(const QString& icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal cao = 34;
    static constexpr qreal boGoc = 8;
    static constexpr qreal le = 14;


protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont fontChu() const;
    qreal rongIcon() const;

    bool chinh_;
    QString icon_;
};
