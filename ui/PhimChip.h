#pragma once
// A key chip: the shortcut's text, 12 semibold, 10 on each side, 28 high, on a card-filled
// rounded rectangle (radius 7) with a 1-point button border inside its edge.
#include <QWidget>

class PhimChip : public QWidget {
    Q_OBJECT
public:
    explicit PhimChip(const QString& chu, QWidget* parent = nullptr);

    QString chu() const { return chu_; }
    QSize sizeHint() const override;

    static constexpr qreal cao = 28;
    static constexpr qreal le = 10;
    static constexpr qreal boGoc = 7;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString chu_;
};
