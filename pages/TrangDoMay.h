#pragma once
// The stats page: the latest reading in large meters, where the display on the home network
// reads it, the link with the service (who, which computer, the last report's age, the report
// interval, a network error), the hardware upload and start at login. Its one state of its own
// is the upload button's busy flag; everything else follows the hub, the account model and the
// service client in place, the report's age on every tick.
#include <QDateTime>
#include <QWidget>
#include <optional>

#include "app/Khay.h"
#include "pages/BoiCanhTrang.h"

class CongTac;
class Nhan;
class NutPhang;
class ThanhDo;
class TheCaiDat;
class VongDo;

class TrangDoMay : public QWidget {
    Q_OBJECT
public:
    explicit TrangDoMay(BoiCanhTrang bc, QWidget* parent = nullptr);

    // Where the display on the home network reads, with the local server's error when it has one.
    static QString dongBoDoc(const QString& lanIp, int cong, const std::optional<QString>& webLoi);
    // "Mac name · id 9ABC · sent to velmora 12 s ago · reports to velmora every 2 min"; an invalid
    // `guiLuc` means no report was accepted yet.
    static QString moTaLienKet(const QString& tenMay, const QString& chip, const QDateTime& guiLuc,
                               const QDateTime& bayGio, int baoGiay, bool loiMang, const QString& trangThai);
    // The upload button takes clicks only when idle, linked and holding a non-empty inventory.
    static bool choGui(bool dangGui, bool coToken, const std::optional<CauHinhMay>& cauHinh);

    bool dangGui() const { return dangGui_; }
    // The upload button's click.
    void guiCauHinh();

    VongDo* vongGpu() const { return vongGpu_; }
    VongDo* vongCpu() const { return vongCpu_; }
    ThanhDo* thanhVram() const { return thanhVram_; }
    ThanhDo* thanhRam() const { return thanhRam_; }
    Nhan* dongGame() const { return dongGame_; }
    Nhan* dongNhac() const { return dongNhac_; }
    Nhan* dongBoDoc() const { return dongBoDoc_; }
    // Absent when the sensors could be read.
    Nhan* dongSmc() const { return dongSmc_; }
    TheCaiDat* theDangNhap() const { return theDangNhap_; }
    NutPhang* nutDangNhap() const { return nutDangNhap_; }
    TheCaiDat* theLienKet() const { return theLienKet_; }
    NutPhang* nutThietBi() const { return nutThietBi_; }
    TheCaiDat* theCauHinh() const { return theCauHinh_; }
    NutPhang* nutGui() const { return nutGui_; }
    CongTac* congTuChay() const { return tuChay_; }

private:
    QWidget* taoSong();
    void capNhatSoDo();
    void capNhatGhiChu();
    void capNhatLienKet();
    void capNhatCauHinh();
    QCoro::Task<void> chayGui();

    BoiCanhTrang bc_;
    bool dangGui_ = false;
    VongDo* vongGpu_ = nullptr;
    VongDo* vongCpu_ = nullptr;
    ThanhDo* thanhVram_ = nullptr;
    ThanhDo* thanhRam_ = nullptr;
    Nhan* dongGame_ = nullptr;
    Nhan* dongNhac_ = nullptr;
    Nhan* dongBoDoc_ = nullptr;
    Nhan* dongSmc_ = nullptr;
    TheCaiDat* theDangNhap_ = nullptr;
    NutPhang* nutDangNhap_ = nullptr;
    TheCaiDat* theLienKet_ = nullptr;
    NutPhang* nutThietBi_ = nullptr;
    TheCaiDat* theCauHinh_ = nullptr;
    NutPhang* nutGui_ = nullptr;
    CongTac* tuChay_ = nullptr;
};
