#pragma once
// The overview page: what the program does, the live temperatures (a click opens the stats
// page), three quick actions and the account: a sign-in invitation, or one summary line of the
// linked member. It owns nothing; its widgets follow the hub and the account model in place.
#include <QWidget>
#include <functional>

#include "pages/BoiCanhTrang.h"
#include "service/ThongTin.h"

class AnhDaiDien;
class ChuVe;
class Nhan;
class NutPhang;
class The;
class TheCaiDat;
class ThanhDo;
class VongDo;

class TrangTongQuan : public QWidget {
    Q_OBJECT
public:
    explicit TrangTongQuan(BoiCanhTrang bc, QWidget* parent = nullptr);

    // One quick-action tile: a settings row whose trailing control is a secondary button.
    static TheCaiDat* oNhanh(const QString& icon, const QString& tieuDe, const QString& moTa, const QString& nut,
                             std::function<void()> bam);
    // "Rank #12 · Level 7 · 250 KC · 3 unread": the parts the snapshot has, unread always.
    static QString tomTat(const ThongTin& tt);

    Nhan* dongTevrikCu() const { return tevrikCu_; }
    The* theSong() const { return theSong_; }
    VongDo* vongGpu() const { return vongGpu_; }
    VongDo* vongCpu() const { return vongCpu_; }
    ThanhDo* thanhRam() const { return thanhRam_; }
    NutPhang* nutVessa() const { return nutVessa_; }
    NutPhang* nutDich() const { return nutDich_; }
    NutPhang* nutBang() const { return nutBang_; }
    TheCaiDat* theDangNhap() const { return theDangNhap_; }
    NutPhang* nutDangNhap() const { return nutDangNhap_; }
    The* theTaiKhoan() const { return theTaiKhoan_; }
    AnhDaiDien* anhDaiDien() const { return anhDaiDien_; }
    ChuVe* tenTaiKhoan() const { return tenTaiKhoan_; }
    Nhan* dongTomTat() const { return dongTomTat_; }
    NutPhang* nutTaiKhoan() const { return nutTaiKhoan_; }

private:
    QWidget* taoDau();
    QWidget* taoGiua();
    QWidget* taoTaiKhoan();
    void capNhatSoDo();
    void capNhatTaiKhoan();

    BoiCanhTrang bc_;
    Nhan* tevrikCu_ = nullptr;
    The* theSong_ = nullptr;
    VongDo* vongGpu_ = nullptr;
    VongDo* vongCpu_ = nullptr;
    ThanhDo* thanhRam_ = nullptr;
    NutPhang* nutVessa_ = nullptr;
    NutPhang* nutDich_ = nullptr;
    NutPhang* nutBang_ = nullptr;
    TheCaiDat* theDangNhap_ = nullptr;
    NutPhang* nutDangNhap_ = nullptr;
    The* theTaiKhoan_ = nullptr;
    AnhDaiDien* anhDaiDien_ = nullptr;
    ChuVe* tenTaiKhoan_ = nullptr;
    Nhan* dongTomTat_ = nullptr;
    NutPhang* nutTaiKhoan_ = nullptr;
};
