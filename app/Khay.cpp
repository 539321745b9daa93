#include "app/Khay.h"

#include "app/BaoThongBao.h"
#include "app/CongBang.h"
#include "app/CongDich.h"
#include "app/CongPhimTat.h"
#include "app/CongVessa.h"
#include "app/NhatKy.h"
#include "app/ThongBaoMac.h"
#include "core/ChoToiDa.h"
#include "core/Chu.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "core/ViecDo.h"
#include "lanserver/BanSao.h"
#include "lanserver/WebNha.h"
#include "measure/Game.h"
#include "measure/MangDem.h"
#include "measure/Nhac.h"
#include "platform/LoginItem.h"
#include "platform/SystemNotifications.h"
#include "service/CapNhat.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QCoro/QCoroFuture>
#include <QTimer>

#include <algorithm>
#include <limits>

#include <utility>

namespace {

// The home-network address, or none when the read throws.
QString docLanIp(const std::function<QString()>& doc) {
    try {
        return doc();
    } catch (...) {
        qCWarning(nhatKyApp) << "Home-network address: the read threw";
        return QString();
    }
}

}  // namespace

Khay::Khay(PhuThuoc phuThuoc, QObject* parent) : QObject(parent), pt_(std::move(phuThuoc)) {
    if (!pt_.dongHo) pt_.dongHo = std::chrono::steady_clock::now;
    const QPointer<Khay> self(this);

    mayChu_ = pt_.mayChu();
    if (pt_.thongBao) thongBao_ = std::make_unique<ThongBaoMac>(pt_.thongBao(), pt_.moDiaChi);
    capNhat_ = pt_.capNhat ? pt_.capNhat() : nullptr;
    mayDo_ = pt_.camBien();
    game_ = std::make_unique<Game>(pt_.ungDung);
    nhac_ = std::make_unique<Nhac>(pt_.nhac, pt_.dongHo);
    if (pt_.demMang) mangDem_ = std::make_unique<MangDem>(*pt_.demMang);

    // Missing, unreadable or undecodable settings give the defaults; nothing is written now.
    caiDat_ = CaiDat::tai();
    duLieuBang_.bayGio = QDateTime::currentDateTimeUtc();
    soDoNen_ = std::make_shared<BanSao<SoDo>>();
    gameNen_ = std::make_shared<BanSao<QJsonObject>>();
    nhacNen_ = std::make_shared<BanSao<QJsonObject>>();

    taiKhoan_ = std::make_unique<TaiKhoan>(mayChu_.get(), pt_.moDiaChi);

    NgonNgu::datCaiDat(caiDat_.ngonNgu);
    cauHinhTt_ = NgonNgu::chon(QStringLiteral("Đang đọc phần cứng…"), QStringLiteral("Reading hardware…"));

    if (pt_.dich) dich_ = pt_.dich(caiDat_.dichBat, caiDat_.dichSang);

    coSmc_ = mayDo_.coSmc;

    if (dich_) noiDich();

    // The older agent may still hold the display port: it is asked to go as the server starts,
    // and the server tries the port again during the first minute.
    dongTevrikAgentCu();

    batWeb();

    if (pt_.tuChay) tuChay_ = pt_.tuChay->enabled();

    taiKhoan_->doi = [self](const std::optional<ThongTin>& moi) {
        if (conSong(self)) self->taiKhoanDoi(moi);
    };

    if (thongBao_) thongBao_->chuanBi();

    if (capNhat_) {
        connect(capNhat_.get(), &CapNhat::trangThaiDoi, this, &Khay::thayDoi);
        connect(capNhat_.get(), &CapNhat::dangTaiDoi, this, &Khay::thayDoi);
    }

    if (pt_.phimTat)
        phimVessa_ = pt_.phimTat(PhimVessa::maPhim, PhimVessa::boTro, [self] {
            if (conSong(self)) self->moVessa();
        });

    // A firing while a tick still runs finds the busy flag set and is lost, not queued.
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(pt_.nhipMs);
    connect(timer_, &QTimer::timeout, this, [this] { nhip(); });

    // Once the builder has returned to the event loop: the inventory read first (it waits on its
    // worker), then tick 1.
    QTimer::singleShot(0, this, [this] {
        docCauHinh();
        // Read once now, so that the address is known before the first fifth tick.
        quetLanIp();
        batDau();
    });
    timer_->start();
}

void Khay::noiDich() {
    const QPointer<Khay> self(this);
    dich_->datLuu([self] {
        if (!conSong(self) || !self->dich_) return;
        CaiDat c = self->caiDat_;
        c.dichBat = self->dich_->bat();
        self->datCaiDat(c);
        c.dichSang = self->dich_->dichSang();
        self->datCaiDat(c);
    });
    dich_->datDangChoiGame([self] { return conSong(self) && self->game_->dangChoi().has_value(); });
}

Khay::~Khay() {
    // Members go before the hub stops being reachable through a QPointer; a task that resumes
    // while they go must see the hub as gone already.
    dangHuy_ = true;
}

void Khay::tamDung() {
    if (tamDung_++ == 0) timer_->stop();
}

void Khay::tiepTuc() {
    if (tamDung_ == 0) return;
    if (--tamDung_ == 0) timer_->start();
}

bool Khay::conSong(const QPointer<Khay>& khay) {
    return khay && !khay->dangHuy_;
}

void Khay::datCaiDat(const CaiDat& moi) {
    moi.luu();
    dat(caiDat_, moi, &Khay::caiDatDoi);
}

QCoro::Task<void> Khay::batDau() {
    const QPointer<Khay> self(this);
    co_await nhip();
    if (!conSong(self)) co_return;
    // Tick 1's service step first, however long the service takes.
    const QFuture<void> mang = mangXong_;
    co_await mang;
    if (!conSong(self) || !mayChu_->coToken()) co_return;
    co_await taiKhoan_->doc();
}

// ---- The tick ----

namespace {

// Clears the busy flag however the tick ends.
struct XongNhip {
    QPointer<Khay> khay;
    bool* dangBan;
    ~XongNhip() {
        if (Khay::conSong(khay)) *dangBan = false;
    }
};

}  // namespace

QCoro::Task<void> Khay::nhip() {
    if (dangBan_) co_return;
    dangBan_ = true;
    const QPointer<Khay> self(this);
    const XongNhip xong{self, &dangBan_};

    dat(giay_, giay_ + 1, &Khay::giayDoi);

    if (giay_ % 2 == 0) {
        std::optional<SoDo> d = co_await doTrenLuong();
        if (!conSong(self)) co_return;
        if (d) {
            dat(soDo_, d, &Khay::soDoDoi);
            soDoNen_->dat(*d);
            xetCanhBao(*d);
            lichSu_.append(CapNhiet{d->cpuDo, d->gpuDo});
            while (lichSu_.size() > lichSuToiDa) lichSu_.removeFirst();
        }
    }

    if (giay_ % 5 == 0) {
        co_await nhipNam();
        if (!conSong(self)) co_return;
    }

    if (giay_ % 30 == 0 && dich_) dich_->kiemQuyen();

    // The check runs on its own; the tick neither waits for it nor reads its result.
    if ((giay_ == 30 || giay_ % 21600 == 0) && capNhat_) capNhat_->kiem(false);

    docMang();
    dat(duLieuBang_, taoDuLieuBang(), &Khay::duLieuBangDoi);
    batTruoc();

    // The service step in the tick's order, but the readings never wait on the service: the tick
    // waits for the step a short while only, and a step still running when the next tick comes
    // is not started again. A slow service stretches the account model's counts and the report's
    // interval as before; the readings go on every second tick.
    if (mangXong_.isFinished()) {
        QPromise<void> xongMang;
        mangXong_ = xongMang.future();
        xongMang.start();
        buocMang(std::move(xongMang));
        const bool kip = co_await choToiDa(mangXong_, QDeadlineTimer(pt_.choMangMs));
        Q_UNUSED(kip);
    } else {
        qCDebug(nhatKyApp) << "Tick: the service step is still running, not started again";
    }
}

QCoro::Task<void> Khay::buocMang(QPromise<void> xong) {
    const QPointer<Khay> self(this);
    co_await taiKhoan_->nhip();
    if (conSong(self)) co_await baoCao();
    xong.finish();
}

std::chrono::steady_clock::time_point Khay::hanDung(int sau) const {
    return pt_.dongHo() + (sau + 1) * std::chrono::milliseconds(pt_.nhipMs);
}

QCoro::Task<std::optional<SoDo>> Khay::doTrenLuong() {
    // A reading too old to show is taken again.
    if (pt_.dongHo() > docTruocHan_) docTruoc_.boKetQua();
    batDoc();
    // Named, not a temporary of the co_await: the compiler would destroy the latter twice.
    auto cho = docTruoc_.lay();
    std::optional<SoDo> d = co_await cho;
    co_return d;
}

void Khay::batDoc(int lanSau) {
    std::optional<ChayTruoc<std::optional<SoDo>>::Giao> giao = docTruoc_.hua();
    if (!giao) {
        if (lanSau > 0) batLanIp(lanSau);
        return;
    }
    docTruocHan_ = hanDung(1);
    std::optional<ChayTruoc<QString>::Giao> giaoLan;
    std::function<QString()> docLan;
    if (lanSau > 0 && !dangDocLanIp_) {
        giaoLan = lanTruoc_.hua();
        if (giaoLan) {
            docLan = mayChu_->docLanIp();
            lanTruocHan_ = hanDung(lanSau);
        }
    }
    // The sampler's own copy travels to the worker, so a hub that goes away meanwhile is not touched.
    ViecDo::ho()->start([doc = mayDo_.doc, giao = std::move(*giao), giaoLan = std::move(giaoLan),
                         docLan = std::move(docLan)]() mutable {
        try {
            giao(doc());
        } catch (...) {
            qCWarning(nhatKyApp) << "Sampler: the reading threw";
            giao(std::nullopt);
        }
        if (giaoLan) (*giaoLan)(docLanIp(docLan));
    });
}

void Khay::batTruoc() {
    const qint64 tiep = giay_ + 1;
    // The address read due on a fifth tick rides on the last reading started before it, so that
    // it wakes no worker of its own.
    if (tiep % 2 == 0) batDoc(tiep % 5 == 0 ? 1 : (tiep + 1) % 5 == 0 ? 2 : 0);
    if (tiep % 5 == 0) {
        game_->batTruoc();
        nhac_->batTruoc();
        namTruocHan_ = hanDung(1);
    }
}

QCoro::Task<void> Khay::nhipNam() {
    const QPointer<Khay> self(this);
    // The polls ask other programs on workers and publish what they found when they end. The tick
    // waits for them only a short while, so a player that does not answer never holds it up; a
    // poll that ends later publishes then. A poll still running from an earlier fifth tick is
    // not started a second time: the detectors skip it, and this tick goes on with what is known.
    QPromise<void> gameXong;
    QPromise<void> nhacXong;
    QPromise<void> lanXong;
    const QFuture<void> choGame = gameXong.future();
    const QFuture<void> choNhac = nhacXong.future();
    const QFuture<void> choLan = lanXong.future();
    gameXong.start();
    nhacXong.start();
    lanXong.start();
    // What was found ahead and waited past this tick is too old: the polls look again.
    if (pt_.dongHo() > namTruocHan_) {
        game_->boTruoc();
        nhac_->boTruoc();
    }
    quetGame(std::move(gameXong));
    quetNhac(std::move(nhacXong));
    quetLanIp(std::move(lanXong));
    const QDeadlineTimer han(quetChoToiDaMs);
    co_await choToiDa(choGame, han);
    co_await choToiDa(choNhac, han);
    co_await choToiDa(choLan, han);
    if (!conSong(self)) co_return;

    const std::optional<QString> loi = web_->loi();
    if (loi && loi != webLoi_) qCWarning(nhatKyApp) << "Local server:" << *loi;
    dat(webLoi_, loi, &Khay::webLoiDoi);
    // Only early on: another copy holding the port is usually still on its way out.
    if (loi && giay_ <= 59) {
        qCDebug(nhatKyApp) << "Local server: trying the port again";
        web_->thuLai();
    }
}

QCoro::Task<void> Khay::quetGame(QPromise<void> xong) {
    const QPointer<Khay> self(this);
    const bool doi = co_await game_->quet();
    if (!conSong(self)) co_return;
    // A game that started or ended makes the report due: on this very tick when the poll ended
    // in time, else on the next.
    if (doi) giayBaoCuoi_ = -100000;
    const std::optional<QJsonObject> gameJson = game_->json();
    if (gameJson)
        gameNen_->dat(*gameJson);
    else
        gameNen_->xoa();
    const auto& phien = game_->dangChoi();
    dat(gameTen_, phien ? std::optional<QString>(phien->ten) : std::nullopt, &Khay::gameTenDoi);
    xong.finish();
}

QCoro::Task<void> Khay::quetNhac(QPromise<void> xong) {
    const QPointer<Khay> self(this);
    co_await nhac_->doc();
    if (!conSong(self)) co_return;
    const std::optional<QJsonObject> nhacJson = nhac_->json();
    if (nhacJson)
        nhacNen_->dat(*nhacJson);
    else
        nhacNen_->xoa();
    const std::optional<Nhac::Bai> bai = nhac_->hienTai();
    dat(nhacDong_, bai && bai->dangPhat ? std::optional<QString>(Chu::nhacDangPhat(bai->ten, bai->caSi)) : std::nullopt,
        &Khay::nhacDongDoi);
    xong.finish();
}

QCoro::Task<void> Khay::quetLanIp(std::optional<QPromise<void>> xong) {
    if (!dangDocLanIp_) {
        if (pt_.dongHo() > lanTruocHan_) lanTruoc_.boKetQua();
        batLanIp();
        dangDocLanIp_ = true;
        const QPointer<Khay> self(this);
        auto cho = lanTruoc_.lay();
        const QString ip = co_await cho;
        if (!conSong(self)) co_return;
        dangDocLanIp_ = false;
        dat(lanIp_, ip, &Khay::lanIpDoi);
    }
    if (xong) xong->finish();
}

void Khay::batLanIp(int sau) {
    // Not while a read is being waited for: one read at a time.
    if (dangDocLanIp_) return;
    if (lanTruoc_.bat(ViecDo::ho(), [doc = mayChu_->docLanIp()] { return docLanIp(doc); })) lanTruocHan_ = hanDung(sau);
}

QCoro::Task<void> Khay::baoCao() {
    if (!mayChu_->coToken() || !soDo_) co_return;
    if (giay_ - giayBaoCuoi_ < mayChu_->baoGiay() && !canhBaoGap_) co_return;
    const qint64 batDau = giay_;
    giayBaoCuoi_ = batDau;
    std::optional<QJsonObject> canhBao = std::exchange(canhBaoCho_, std::nullopt);
    canhBaoGap_ = false;
    const QPointer<Khay> self(this);
    const SoDo d = *soDo_;
    const std::optional<QJsonObject> game = game_->json();
    const bool daNhan = co_await mayChu_->bao(d, game, canhBao, congWeb());
    if (!conSong(self)) co_return;
    // The ticks go on while the service answers, so the interval counts from the report's end:
    // a slow service is asked no more often than when the tick waited for it. A game change
    // meanwhile still makes the next report due.
    if (giayBaoCuoi_ == batDau) giayBaoCuoi_ = giay_;
    // An alert the service did not receive goes again with the next report, unless a newer one
    // has taken its place meanwhile.
    if (!daNhan && canhBao && !canhBaoCho_) canhBaoCho_ = std::move(canhBao);
}

void Khay::xetCanhBao(const SoDo& d) {
    std::optional<QJsonObject> canhBao = nong_.xet(d, static_cast<int>(giay_));
    if (!canhBao) return;
    canhBaoCho_ = std::move(canhBao);
    canhBaoGap_ = true;
}

void Khay::docMang() {
    if (!mangDem_) return;
    mangDem_->doc();
    mangVao_ = mangDem_->vao();
    mangRa_ = mangDem_->ra();
}

DuLieuBang Khay::taoDuLieuBang() const {
    DuLieuBang b;
    b.d = soDo_;
    if (const auto& phien = game_->dangChoi()) {
        b.gameTen = phien->ten;
        b.gameBatDau = phien->batDau;
    }
    if (const std::optional<Nhac::Bai> bai = nhac_->hienTai()) {
        if (bai->dangPhat) b.nhacTen = bai->ten;
        b.nhacCaSi = bai->caSi;
    }
    b.mangVao = mangVao_;
    b.mangRa = mangRa_;
    b.lichSu = lichSu_;
    // In UTC: the local time zone is looked up (a file read) only by a board that shows the clock.
    b.bayGio = QDateTime::currentDateTimeUtc();
    return b;
}

// ---- The account ----

void Khay::taiKhoanDoi(const std::optional<ThongTin>& moi) {
    // The service's count is 64-bit: a huge one shows as the largest count, never wrapped; a
    // missing one as none.
    const qint64 dem = moi ? std::clamp<qint64>(moi->chuaDoc.value_or(0), 0, std::numeric_limits<int>::max()) : 0;
    dat(chuaDoc_, static_cast<int>(dem), &Khay::chuaDocDoi);
    if (!moi) return;
    MayChu* mayChu = mayChu_.get();
    const BaoThongBao kq =
        BaoThongBao::xet(caiDat_.thongBaoDaBao, moi, [mayChu](const QString& link) { return mayChu->linkDu(link); });
    if (kq.daBao) {
        CaiDat c = caiDat_;
        c.thongBaoDaBao = *kq.daBao;
        datCaiDat(c);
    }
    if (kq.banner && thongBao_) thongBao_->gui(kq.banner->ma, kq.banner->noiDung, kq.banner->link);
}

std::optional<DongSuKien> Khay::suKien() const {
    return DongSuKien::tinh(taiKhoan_->moi(), QDateTime::currentDateTimeUtc(), giay_);
}
