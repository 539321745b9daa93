#pragma once
// The hub: owns every service, holds the state the tray menu, windows and pages watch, and runs
// the one-second tick that samples, serves the local display, polls the account and reports.
#include "app/CanhBaoNong.h"
#include "app/DongSuKien.h"
#include "app/MucMenu.h"
#include "core/CaiDat.h"
#include "core/ChayTruoc.h"
#include "core/SoDo.h"
#include "dashboard/model/DuLieuBang.h"
#include "dashboard/model/ManHinh.h"
#include "measure/MonCauHinh.h"
#include "service/ThongTin.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CapNhat;
class CongBang;
class CongDich;
class CongManHinh;
class CongPhimTat;
class CongVessa;
class NetworkCounters;
class Game;
class HardwareReport;
class LoginItem;
class MangDem;
class MayChu;
class MusicPlayers;
class Nhac;
class QTimer;
class RunningApps;
class SettingsPanels;
class SystemNotifications;
class TaiKhoan;
class ThongBaoMac;
class UrlOpener;
class WebNha;
template <typename T> class BanSao;

// The hardware inventory as read once at start-up.
struct CauHinhMay {
    bool laptop = false;
    QList<MonCauHinh> mon;
    bool operator==(const CauHinhMay&) const = default;
};

class Khay : public QObject {
    Q_OBJECT
    Q_PROPERTY(CaiDat caiDat READ caiDat NOTIFY caiDatDoi)
    Q_PROPERTY(std::optional<SoDo> soDo READ soDo NOTIFY soDoDoi)
    Q_PROPERTY(std::optional<CauHinhMay> cauHinh READ cauHinh NOTIFY cauHinhDoi)
    Q_PROPERTY(QString cauHinhTt READ cauHinhTt NOTIFY cauHinhTtDoi)
    Q_PROPERTY(std::optional<QString> gameTen READ gameTen NOTIFY gameTenDoi)
    Q_PROPERTY(std::optional<QString> nhacDong READ nhacDong NOTIFY nhacDongDoi)
    Q_PROPERTY(bool tuChay READ tuChay NOTIFY tuChayDoi)
    Q_PROPERTY(int chuaDoc READ chuaDoc NOTIFY chuaDocDoi)
    Q_PROPERTY(bool bangDangHien READ bangDangHien NOTIFY bangDangHienDoi)
    Q_PROPERTY(std::optional<QString> webLoi READ webLoi NOTIFY webLoiDoi)
    Q_PROPERTY(QString lanIp READ lanIp NOTIFY lanIpDoi)
    Q_PROPERTY(bool daDongTevrikCu READ daDongTevrikCu NOTIFY daDongTevrikCuDoi)
    Q_PROPERTY(qint64 giay READ giay NOTIFY giayDoi)
    Q_PROPERTY(DuLieuBang duLieuBang READ duLieuBang NOTIFY duLieuBangDoi)

public:
    // The sampler as the tick uses it: `doc` runs on a worker, never two at once.
    struct MayDo {
        std::function<SoDo()> doc;
        // Whether the sensor controller could be opened.
        bool coSmc = false;
    };

    // What the hub is built from. The services are made by the factories, in the hub's order;
    // a window factory left empty means that window is not there, and its steps do nothing.
    struct PhuThuoc {
        std::function<std::unique_ptr<MayChu>()> mayChu;
        // The desktop's notification service; none means no banners.
        std::function<std::unique_ptr<SystemNotifications>()> thongBao;
        std::function<std::unique_ptr<CapNhat>()> capNhat;
        std::function<MayDo()> camBien;
        std::shared_ptr<RunningApps> ungDung;
        std::shared_ptr<MusicPlayers> nhac;
        std::shared_ptr<NetworkCounters> demMang;
        std::shared_ptr<LoginItem> tuChay;
        std::shared_ptr<HardwareReport> phanCung;
        std::shared_ptr<CongManHinh> manHinh;
        // Every address the program opens (browser pages, clicked banners) goes through it;
        // none opens nothing.
        std::shared_ptr<UrlOpener> moDiaChi;
        // The desktop's own settings panels the pages send the user to; none has nothing to open.
        std::shared_ptr<SettingsPanels> caiDatHeThong;
        // The local display server's port (3696; 0 picks a free one).
        quint16 congWeb = 3696;
        // The process's limit on open files, which the local display server's places are sized
        // to; 0: none known, the server takes its full size.
        long gioiHanMoTa = 0;
        std::function<std::unique_ptr<CongDich>(bool bat, const QString& dichSang)> dich;
        std::function<std::unique_ptr<CongPhimTat>(std::uint32_t maPhim, std::uint32_t boTro,
                                                   std::function<void()> viec)>
            phimTat;
        // The dashboard window; built on first show, wired back to the hub it is given. Its close
        // and context-menu requests hold the hub weakly and do nothing once it is gone.
        std::function<std::unique_ptr<CongBang>(Khay& khay)> cuaSoBang;
        // The assistant panel with its conversation, asking through `taiKhoan`, attaching the
        // readings `layPc` gives and opening the account page through `moTaiKhoan`.
        std::function<std::unique_ptr<CongVessa>(TaiKhoan& taiKhoan, std::function<std::optional<QJsonObject>()> layPc,
                                                 std::function<void()> moTaiKhoan)>
            vessa;
        // Milliseconds between ticks.
        int nhipMs = 1000;
        // How long a tick waits for the service step it started (the account model and the
        // report) before it ends and lets the step finish on its own.
        int choMangMs = 500;
        // The monotonic clock of the assistant toggle's guard and of the music poll's interval.
        std::function<std::chrono::steady_clock::time_point()> dongHo = std::chrono::steady_clock::now;
    };

    // The program's name of the maker's older display agent, and its process name on this system.
    static constexpr const char* tevrikAgentId = "app.velmora.tevrik-agent";
    static constexpr const char* tevrikAgentTen = "tevrik-agent";
    // Temperature history length, in readings.
    static constexpr qsizetype lichSuToiDa = 180;
    // How long a fifth tick waits for the game and music polls before it goes on without them.
    static constexpr int quetChoToiDaMs = 500;

    explicit Khay(PhuThuoc phuThuoc, QObject* parent = nullptr);
    ~Khay() override;

    // Services.
    MayChu* mayChu() const { return mayChu_.get(); }
    TaiKhoan* taiKhoan() const { return taiKhoan_.get(); }
    ThongBaoMac* thongBao() const { return thongBao_.get(); }
    CapNhat* capNhat() const { return capNhat_.get(); }
    // Absent until quick translate is built into the program.
    CongDich* dich() const { return dich_.get(); }
    Game* game() const { return game_.get(); }
    Nhac* nhac() const { return nhac_.get(); }
    WebNha* web() const { return web_.get(); }
    const std::shared_ptr<SettingsPanels>& caiDatHeThong() const { return pt_.caiDatHeThong; }

    // Published state.
    const CaiDat& caiDat() const { return caiDat_; }
    // Every assignment is saved at once.
    void datCaiDat(const CaiDat& moi);
    const std::optional<SoDo>& soDo() const { return soDo_; }
    const std::optional<CauHinhMay>& cauHinh() const { return cauHinh_; }
    const QString& cauHinhTt() const { return cauHinhTt_; }
    const std::optional<QString>& gameTen() const { return gameTen_; }
    const std::optional<QString>& nhacDong() const { return nhacDong_; }
    bool tuChay() const { return tuChay_; }
    int chuaDoc() const { return chuaDoc_; }
    bool bangDangHien() const { return bangDangHien_; }
    const std::optional<QString>& webLoi() const { return webLoi_; }
    // The computer's address on the home network as last read (at start and every fifth tick).
    const QString& lanIp() const { return lanIp_; }
    // The port the display on the home network is told: the local server's, or the usual 3696
    // while it does not listen.
    int congWeb() const;
    bool daDongTevrikCu() const { return daDongTevrikCu_; }
    qint64 giay() const { return giay_; }
    const DuLieuBang& duLieuBang() const { return duLieuBang_; }
    bool coSmc() const { return coSmc_; }

    // Tick state, read by the tests.
    qint64 giayBaoCuoi() const { return giayBaoCuoi_; }
    const std::optional<QJsonObject>& canhBaoCho() const { return canhBaoCho_; }
    const QList<CapNhiet>& lichSu() const { return lichSu_; }
    bool dangBan() const { return dangBan_; }
    // No service step (the account model, then the report) is running.
    bool buocMangXong() const { return mangXong_.isFinished(); }

    // The open-account hook, installed by the application.
    std::function<void()> moTaiKhoan;

    // Whether a hub held weakly can still be used: false once it is gone or being destroyed.
    static bool conSong(const QPointer<Khay>& khay);

    // While a menu is open no tick starts; a tick already running finishes. Calls nest: the
    // ticks go on after the last resume.
    void tamDung();
    void tiepTuc();
    bool dangTamDung() const { return tamDung_ > 0; }

    // One tick. A tick that starts while another is still running returns at once.
    QCoro::Task<void> nhip();
    // The overheat test of one reading; may queue an alert for the next report.
    void xetCanhBao(const SoDo& d);
    // Turns the interfaces' byte counters into bytes per second since the previous tick.
    void docMang();

    // The account model read a snapshot (or signed out).
    void taiKhoanDoi(const std::optional<ThongTin>& moi);
    // The top bar's event line.
    std::optional<DongSuKien> suKien() const;

    // Reads the hardware inventory on a worker and publishes it with its summary line.
    QCoro::Task<void> docCauHinh();
    // Uploads the inventory and opens the service's hardware page.
    QCoro::Task<void> guiCauHinh();
    void datTuChay(bool bat);
    // Opens an address in the default browser; a text that is not an address is ignored.
    void mo(const QString& diaChi);
    // Shows or hides the assistant panel; a second call within 0.4 s is ignored.
    void moVessa();
    // The latest reading for the assistant: "luc" removed, "game" and "fps" added.
    std::optional<QJsonObject> pcJson() const;
    // Asks every running copy of the older display agent to quit. Reading every process's details
    // can block, so the processes are looked at on a worker.
    QCoro::Task<void> dongTevrikAgentCu();
    // "Apple M4 Max · Samsung SSD 990 PRO · 16 GB"; "—" for no items.
    static QString tomTatCauHinh(const QList<MonCauHinh>& mon);

    // The dashboard.
    // The displays present now, as the dashboard sees them (main display first).
    QList<ManHinh> danhSachManHinh() const;
    void khoiPhucBang();
    QList<MucMenu> menuBang();
    void moBang(const ManHinh& manHinh);
    void tatBang();
    void datMauBang(const QString& ma);

signals:
    // Fired with every published change, and whenever the updater's state changes.
    void thayDoi();
    void caiDatDoi();
    void soDoDoi();
    void cauHinhDoi();
    void cauHinhTtDoi();
    void gameTenDoi();
    void nhacDongDoi();
    void tuChayDoi();
    void chuaDocDoi();
    void bangDangHienDoi();
    void webLoiDoi();
    void lanIpDoi();
    void daDongTevrikCuDoi();
    void giayDoi();
    void duLieuBangDoi();

private:
    template <typename T> void dat(T& truong, T giaTri, void (Khay::*tin)());
    // Builds the local display server over the holders the tick fills, and starts it.
    void batWeb();
    // Quick translate saves its settings through the hub and keeps quiet while a game runs.
    void noiDich();
    QCoro::Task<void> batDau();
    QCoro::Task<void> baoCao();
    // The tick's service step: the account model, then the report when due.
    QCoro::Task<void> buocMang(QPromise<void> xong);
    // One reading on a worker; none when the sampler failed. The one started ahead by the tick
    // before is taken when it is fresh.
    QCoro::Task<std::optional<SoDo>> doTrenLuong();
    // The next tick's blocking work (its reading, its polls), started now on workers so that the
    // next tick finds it done and the main thread wakes only for the tick itself.
    void batTruoc();
    // Starts the reading for the next tick on a worker, with the address read for the tick
    // `lanSau` ticks ahead when that is not 0.
    void batDoc(int lanSau = 0);
    // Starts the address read for the tick `sau` ticks ahead.
    void batLanIp(int sau = 1);
    // Until when work started now for the tick `sau` ticks ahead may be used: one tick interval
    // past that tick. Later (the ticks were paused, the machine slept) it is too old, and is
    // done again.
    std::chrono::steady_clock::time_point hanDung(int sau) const;
    // The fifth tick's step: the game, music and address polls, then the local server's state.
    QCoro::Task<void> nhipNam();
    QCoro::Task<void> quetGame(QPromise<void> xong);
    QCoro::Task<void> quetNhac(QPromise<void> xong);
    // Reads the address on a worker and publishes it; a read still running is not started a
    // second time. `xong`, when given, is finished once this call is done.
    QCoro::Task<void> quetLanIp(std::optional<QPromise<void>> xong = std::nullopt);
    DuLieuBang taoDuLieuBang() const;

    PhuThuoc pt_;

    // Declared in dependency order: later members may refer to earlier ones while destroyed.
    std::unique_ptr<MayChu> mayChu_;
    std::unique_ptr<ThongBaoMac> thongBao_;
    std::unique_ptr<CapNhat> capNhat_;
    MayDo mayDo_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Nhac> nhac_;
    std::unique_ptr<MangDem> mangDem_;
    std::unique_ptr<TaiKhoan> taiKhoan_;
    std::unique_ptr<CongDich> dich_;
    // What the server's thread reads: replaced whole by the tick.
    std::shared_ptr<BanSao<SoDo>> soDoNen_;
    std::shared_ptr<BanSao<QJsonObject>> gameNen_;
    std::shared_ptr<BanSao<QJsonObject>> nhacNen_;
    std::unique_ptr<WebNha> web_;
    std::unique_ptr<CongPhimTat> phimVessa_;
    std::unique_ptr<CongBang> cuaSoBang_;
    std::unique_ptr<CongVessa> vessa_;
    QTimer* timer_ = nullptr;

    CaiDat caiDat_;
    std::optional<SoDo> soDo_;
    std::optional<CauHinhMay> cauHinh_;
    QString cauHinhTt_;
    std::optional<QString> gameTen_;
    std::optional<QString> nhacDong_;
    bool tuChay_ = false;
    int chuaDoc_ = 0;
    bool bangDangHien_ = false;
    std::optional<QString> webLoi_;
    QString lanIp_;
    bool dangDocLanIp_ = false;
    // Work started ahead of the tick that takes it, each with the time it may be used until.
    ChayTruoc<std::optional<SoDo>> docTruoc_;
    std::chrono::steady_clock::time_point docTruocHan_;
    ChayTruoc<QString> lanTruoc_;
    std::chrono::steady_clock::time_point lanTruocHan_;
    // The game and music polls started ahead of a fifth tick.
    std::chrono::steady_clock::time_point namTruocHan_;
    bool daDongTevrikCu_ = false;
    qint64 giay_ = 0;
    DuLieuBang duLieuBang_;
    bool coSmc_ = false;

    qint64 giayBaoCuoi_ = -100000;
    CanhBaoNong nong_;
    std::optional<QJsonObject> canhBaoCho_;
    // The waiting alert is fresh: it makes the report due at once. An alert that comes back
    // from a failed report waits for the next regular one instead, so an unreachable service
    // is not asked again on every tick.
    bool canhBaoGap_ = false;
    bool dangBan_ = false;
    // The last service step; a tick starts none while it is unfinished (a fresh future counts as finished).
    QFuture<void> mangXong_;
    bool dangHuy_ = false;
    int tamDung_ = 0;
    std::optional<double> mangVao_;
    std::optional<double> mangRa_;
    QList<CapNhiet> lichSu_;
    // When the assistant panel was last toggled; none until then.
    std::optional<std::chrono::steady_clock::time_point> moVessaLuc_;
};

template <typename T> void Khay::dat(T& truong, T giaTri, void (Khay::*tin)()) {
    if (truong == giaTri) return;
    truong = std::move(giaTri);
    emit(this->*tin)();
    emit thayDoi();
}
