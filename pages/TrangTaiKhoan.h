#pragma once
// The account page: linking this computer to a Velmora account through the browser pairing
// code, the wait for the code to be confirmed, and once linked the member's header, gamer
// profile, new notifications, links to the service and a confirmed sign-out. It keeps no data
// of its own beyond two flags (a sign-in of its own running, the confirmation open): every
// widget follows the account model and the service client in place, so a read or a tick
// never builds the page anew.
#include <QCoro/QCoroTask>
#include <QList>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "pages/BoiCanhTrang.h"

class AnhDaiDien;
class ChiSo;
class ChuVe;
class HoSoGame;
class MayChu;
class MucThongBao;
class Nhan;
class NutPhang;
class QVBoxLayout;
class TaiKhoan;
class The;
class TheCaiDat;

class TrangTaiKhoan : public QWidget {
    Q_OBJECT
public:
    explicit TrangTaiKhoan(BoiCanhTrang bc, QWidget* parent = nullptr);

    // The gem count: a whole number (halves to even) grouped as the user's region writes
    // numbers, whatever the interface language; "—" for a value that is no number.
    static QString so(double giaTri, const QLocale& vung = QLocale::system());

    // An account read this recent is not repeated when the page comes on screen.
    static constexpr qint64 docLaiSauMs = 30 * 1000;

    bool dangNhap() const { return dangNhap_; }
    // The sign-out confirmation while it is open.
    QMessageBox* hopXuat() const { return hopXuat_; }

    TheCaiDat* theDangNhap() const { return theDangNhap_; }
    NutPhang* nutDangNhap() const { return nutDangNhap_; }
    TheCaiDat* theCho() const { return theCho_; }
    NutPhang* nutMoLai() const { return nutMoLai_; }
    NutPhang* nutHuyCho() const { return nutHuyCho_; }
    Nhan* giaiThich() const { return giaiThich_; }
    ChuVe* dongLoi() const { return dongLoi_; }
    The* theDau() const { return theDau_; }
    AnhDaiDien* anhDaiDien() const { return anh_; }
    ChuVe* ten() const { return ten_; }
    ChuVe* dongHai() const { return dongHai_; }
    const QList<ChiSo*>& chiSo() const { return chiSo_; }
    HoSoGame* hoSo() const { return hoSo_; }
    MucThongBao* thongBao() const { return thongBao_; }
    QWidget* hangNut() const { return hangNut_; }
    NutPhang* nutHoSo() const { return nutHoSo_; }
    NutPhang* nutVelmora() const { return nutVelmora_; }
    NutPhang* nutDangXuat() const { return nutDangXuat_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The cards, each built and added to the page's column.
    void taoTheDangNhap(QVBoxLayout* goc);
    void taoTheCho(QVBoxLayout* goc);
    void taoTheDau(QVBoxLayout* goc);
    void taoHangNut(QVBoxLayout* goc);

    TaiKhoan* tk() const;
    MayChu* mc() const;
    // Brings every section to what the models hold; changes only what differs.
    void capNhat();
    void capNhatDau();
    void hoiDangXuat();
    QCoro::Task<void> chayDangNhap();

    BoiCanhTrang bc_;
    bool dangNhap_ = false;
    QPointer<QMessageBox> hopXuat_;

    TheCaiDat* theDangNhap_;
    NutPhang* nutDangNhap_;
    TheCaiDat* theCho_;
    NutPhang* nutMoLai_;
    NutPhang* nutHuyCho_;
    The* theDau_;
    AnhDaiDien* anh_;
    ChuVe* ten_;
    ChuVe* dongHai_;
    QList<ChiSo*> chiSo_;
    HoSoGame* hoSo_;
    MucThongBao* thongBao_;
    QWidget* hangNut_;
    NutPhang* nutHoSo_;
    NutPhang* nutVelmora_;
    NutPhang* nutDangXuat_;
    ChuVe* dongLoi_;
    Nhan* giaiThich_;
};
