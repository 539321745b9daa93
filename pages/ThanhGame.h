#pragma once
// One game's play-time bar: a capsule track 8 high across the width offered, with the brand
// gradient filled from the leading edge in proportion to the game's minutes over the largest
// game's; every game keeps at least a 6-point stub, so none vanishes.
#include <QWidget>

#include "service/ThongTin.h"

class ThanhGame : public QWidget {
    Q_OBJECT
public:
    explicit ThanhGame(qint64 phut = 0, qint64 dinh = 1, QWidget* parent = nullptr);

    void dat(qint64 phut, qint64 dinh);

    // The value that fills a whole track: the largest minute count, but at least 1.
    static qint64 dinhCua(const QList<ThongTin::GameHoSo>& ds);
    // How far the fill reaches in a track `rong` wide.
    static qreal rongDay(qint64 phut, qint64 dinh, qreal rong);

    QSize sizeHint() const override;

    static constexpr qreal cao = 8;
    static constexpr qreal dayToiThieu = 6;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 phut_;
    qint64 dinh_;
};
