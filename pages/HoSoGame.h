#pragma once
// The account page's gamer profile: the section title with the days covered, a card with the
// total play time and one bar row per game in the service's order (or a hint while there is no
// play time), and the switch that shows the profile on the member's public page. It only
// shows what it is given; a flip of the switch is handed to the owner, and the switch keeps
// the given value until a new profile arrives.
#include <QList>
#include <QWidget>

#include "service/ThongTin.h"

class ChuVe;
class CongTac;
class Nhan;
class QVBoxLayout;
class The;
class TheCaiDat;
class ThanhGame;
class TieuDeNho;

class HoSoGame : public QWidget {
    Q_OBJECT
public:
    // One game's row: name, bar, time.
    struct Dong {
        QWidget* hang;
        ChuVe* ten;
        ThanhGame* thanh;
        ChuVe* gio;
    };

    explicit HoSoGame(QWidget* parent = nullptr);

    // Updates the rows in place: rows already there are reused, so a read that brings the
    // same profile changes nothing on screen.
    void datHoSo(const ThongTin::HoSo& hoSo);

    TieuDeNho* tieuDe() const { return tieuDe_; }
    The* the() const { return the_; }
    Nhan* chuaCo() const { return chuaCo_; }
    ChuVe* tong() const { return tong_; }
    const QList<Dong>& dong() const { return dong_; }
    TheCaiDat* theCongKhai() const { return theCongKhai_; }
    CongTac* congKhai() const { return congKhai_; }

    static constexpr int rongTen = 180;
    static constexpr int rongGio = 90;

signals:
    // The user flipped the switch to this value.
    void congKhaiDoi(bool congKhai);

private:
    TieuDeNho* tieuDe_;
    The* the_;
    QVBoxLayout* cot_;
    Nhan* chuaCo_;
    QWidget* tongO_;
    ChuVe* tong_;
    QList<Dong> dong_;
    TheCaiDat* theCongKhai_;
    CongTac* congKhai_;
    bool congKhaiGiu_ = false;
};
