#pragma once
// One style tile of the second-screen page: the board drawn live in that style over a sample
// snapshot, with the style's name under it; the saved style is marked with a check, a bolder
// name and a gradient border. A click runs `bam`.
#include "dashboard/BangPhuView.h"
#include "dashboard/model/DuLieuBang.h"
#include "dashboard/model/KieuBang.h"
#include "ui/NutCoBan.h"

class OMauBang : public NutCoBan {
    Q_OBJECT
public:
    // `rong` is the tile's width, `cao` the board's height before its inset; the tile is
    // `cao` + 30 high.
    OMauBang(const KieuBang& kieu, const DuLieuBang& du, qreal rong, qreal cao, bool chon, QWidget* parent = nullptr);

    const KieuBang& kieu() const { return ve_.k(); }
    const DuLieuBang& du() const { return ve_.du(); }
    void setDu(const DuLieuBang& du);
    qreal rong() const { return rong_; }
    qreal cao() const { return cao_; }
    bool chon() const { return chon_; }
    void setKich(qreal rong, qreal cao);
    void setChon(bool chon);

    // "✓ " before the style's name on the saved style.
    QString ten() const;
    // Where the board is drawn, in the tile.
    QRectF khungBang() const;
    QFont fontTen() const;

    QSize sizeHint() const override;

    static constexpr qreal themCao = 30;
    static constexpr qreal le = 4;
    static constexpr qreal khoang = 6;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BangPhuView ve_;
    qreal rong_;
    qreal cao_;
    bool chon_;
};
