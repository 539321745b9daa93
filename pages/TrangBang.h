#pragma once
// The second-screen page: one row per display to show the dashboard there or turn it off, a
// grid of live-drawn style tiles and a preview of the saved style in the proportions of the
// display the dashboard would cover. Every board here shows the sample snapshot. It owns no
// data: the buttons call the hub's dashboard control and the page follows the hub in place.
#include <QList>
#include <QSize>
#include <QWidget>

#include "dashboard/model/DuLieuBang.h"
#include "dashboard/model/ManHinh.h"
#include "pages/BoiCanhTrang.h"

class NutPhang;
class OMauBang;
class TheCaiDat;
class TieuDeNho;

class TrangBang : public QWidget {
    Q_OBJECT
public:
    explicit TrangBang(BoiCanhTrang bc, QWidget* parent = nullptr);

    static constexpr int cot = 3;
    static constexpr qreal khoang = 10;
    static constexpr qreal caoBangToiDa = 150;
    static constexpr qreal caoXemToiDa = 300;
    // The widest a page gets in the main window.
    static constexpr qreal rongTrangToiDa = 704;

    // The pixel size of the display the dashboard would cover; 1024 × 600 without one.
    static QSize kichDich(const QList<ManHinh>& ds, const QString& bangMan);
    // The style grid at width `rong`: each tile's width, the board's height in it and the
    // height the grid takes, which is what its rows of tiles really need.
    struct KichLuoi {
        qreal rongO = 0;
        qreal caoBang = 0;
        qreal caoLuoi = 0;
    };
    static KichLuoi kichLuoi(QSize dich, qreal rong);
    // The preview's area is as high as the widest page's preview; the board in it at width `rong`.
    static qreal caoVungXem(QSize dich);
    static QSizeF kichXem(QSize dich, qreal rong);

    QSize dich() const { return dich_; }
    QList<TheCaiDat*> hang() const;
    QList<NutPhang*> nutHang() const;
    const QList<OMauBang*>& oMau() const { return oMau_; }
    QWidget* luoi() const { return luoi_; }
    TieuDeNho* tieuDeXem() const { return tieuDeXem_; }
    QWidget* vungXem() const { return vungXem_; }
    // Where the preview's board is drawn, in the preview area.
    QRectF khungXem() const;
    // The style the preview draws.
    QString maXem() const;
    // The sample snapshot the preview draws.
    const DuLieuBang& duXem() const;

private:
    void capNhat();
    void dungHang(const QList<ManHinh>& ds);
    void xepLuoi();
    bool dangHienTren(const ManHinh& m) const;

    BoiCanhTrang bc_;
    QSize dich_;
    QList<ManHinh> ds_;
    bool daDungHang_ = false;
    QWidget* hangBo_;
    QList<TheCaiDat*> hang_;
    QWidget* luoi_;
    QList<OMauBang*> oMau_;
    TieuDeNho* tieuDeXem_;
    QWidget* vungXem_;
};
