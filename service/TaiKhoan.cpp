/*
 * Keeps the signed-in member's account in step with the service. Each tick, nhip polls a pairing
 * that dangNhap began and then starts doc when the last read is old enough. doc has the reply
 * decoded on a worker thread, publishes the snapshot, fetches the avatar through taiAnh and last
 * of all calls doi. A coroutine here may outlive the model or the sign-in it began under, so those
 * that touch members after a wait hold a QPointer, and doc and datHoSoCongKhai also compare the
 * token again before they change the snapshot. Local sign-outs end in xoaTaiKhoan.
 */
#include "service/TaiKhoan.h"

#include "core/ChayNen.h"
#include "core/Chu.h"
#include "core/GoiMang.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "platform/UrlOpener.h"
#include "service/GiaiMaAnh.h"
#include "service/GonThongTin.h"
#include "service/MayChu.h"
#include "service/NhatKy.h"

#include <QJsonArray>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <chrono>

TaiKhoan::TaiKhoan(MayChu* mayChu, std::shared_ptr<UrlOpener> moDiaChi, QObject* parent)
    : QObject(parent), mayChu_(mayChu), moDiaChi_(std::move(moDiaChi)) {
    // The client has already forgotten the token and said why in its status line.
    connect(mayChu_, &MayChu::biGo, this, &TaiKhoan::xoaTaiKhoan);
}

TaiKhoan::~TaiKhoan() = default;

// The value is stored before the signal goes out, so a slot that calls moi() sees the new
// snapshot. The signal is sent even when nothing differs.
void TaiKhoan::datMoi(std::optional<ThongTin> moi) {
    moi_ = std::move(moi);
    emit moiDoi();
}

void TaiKhoan::datAnh(QImage anh) {
    anh_ = std::move(anh);
    emit anhDoi();
}

void TaiKhoan::datLoi(std::optional<QString> loi) {
    loi_ = std::move(loi);
    emit loiDoi();
}

void TaiKhoan::datDangCho(bool dangCho) {
    if (dangCho_ == dangCho) return;
    dangCho_ = dangCho;
    emit dangChoDoi();
}

// Ends the wait for every outcome: paired, timed out, failed or cancelled. choTu_ is reset first,
// so a slot on dangChoDoi already finds -1.
void TaiKhoan::huyCho() {
    choTu_ = -1;
    datDangCho(false);
}

QCoro::Task<void> TaiKhoan::nhip() {
    QPointer<TaiKhoan> self(this);
    ++giay_;
    if (dangCho_) {
        // Ticks since dangNhap began the wait. With the default limit of 900, a wait begun at tick
        // 10 polls at ticks 13, 16 and so on, and is given up at tick 911, where the difference is
        // 901.
        const qint64 troi = giay_ - choTu_;
        if (troi > choToiDaGiay) {
            huyCho();
            co_return;
        }
        if (troi % 3 == 0) {
            const bool daGhep = co_await mayChu_->xinMa();
            if (!self) co_return;
            if (daGhep) {
                huyCho();
                // Makes the read below due at once: giay_ + 100000 is far above 239, so the new
                // member's account loads in this same tick if the client holds a token.
                docCuoi_ = -100000;
            }
        }
        // dangCho_ is tested again because the wait may have ended above, or been cancelled while
        // xinMa was pending.
        if (dangCho_ && mayChu_->biMatSai()) {
            huyCho();
            datLoi(mayChu_->trangThai());
        }
    }
    // Tried on every tick without a token, so one that turns up later is taken over and read in
    // the same tick.
    if (!mayChu_->coToken()) mayChu_->napLaiToken();
    if (mayChu_->coToken() && giay_ - docCuoi_ > 239) {
        // Set before the read starts, so that a failed read also waits its 240 ticks and a tick
        // arriving meanwhile does not start a second one.
        docCuoi_ = giay_;
        co_await doc();
    }
}

std::optional<ThongTin> TaiKhoan::giaiThongTin(QJsonObject traLoi) {
    std::optional<ThongTin> tin = ThongTin::doc(traLoi);
    // A reply as large as the cap takes tens of ms to take apart and to free: both happen here.
    traLoi = QJsonObject();
    // Runs only on a snapshot that decoded; an empty result goes back as it is, and doc turns it
    // into an error.
    if (tin) tin = gonThongTin(std::move(*tin));
    return tin;
}

QCoro::Task<void> TaiKhoan::doc() {
    const QString token = mayChu_->token();
    if (token.isEmpty()) co_return;
    QPointer<TaiKhoan> self(this);
    // Both clocks start before the request, so a read that fails still counts as the last one
    // begun.
    docLuc_ = QDateTime::currentDateTimeUtc();
    docDem_.start();
    MayChu::KetQua kq = co_await mayChu_->goiJson(QStringLiteral("/api/thiet-bi/tai-khoan"), std::nullopt, token);
    // A reply to a token no longer held (signed out, or signed in anew meanwhile) is stale.
    if (!self || mayChu_->token() != token) co_return;

    if (kq.ma != 200) qCInfo(nhatKyService) << "Account: read failed, status" << kq.ma;
    if (kq.ma == 200) {
        // The reply is moved into the job, so kq.traLoi must not be used after this in the 200
        // branch. The lambda is mutable so that it can move the reply on.
        ChayNen giai(QThreadPool::globalInstance(),
                     [traLoi = std::move(kq.traLoi)]() mutable { return giaiThongTin(std::move(traLoi)); });
        std::optional<ThongTin> tin = co_await giai;
        if (!self || mayChu_->token() != token) co_return;
        // A reply with status 200 that does not decode leaves the previous snapshot in place and
        // only sets the error.
        if (!tin) {
            datLoi(Chu::ttMayChuLoi(200));
            co_return;
        }
        // Copied out because the next line moves the snapshot away.
        const QString anh = tin->anh;
        datMoi(std::move(*tin));
        datLoi(std::nullopt);
        co_await taiAnh(anh);
        if (!self || mayChu_->token() != token) co_return;
        // Called after the avatar step, and only if the token still stands. It passes moi_ as it
        // is now, so a profile switch accepted during the download is included.
        if (doi) doi(moi_);
    } else if (kq.ma == 401) {
        // The service rejects the token, so the account is cleared locally; the other failures
        // below keep the snapshot and only set the error.
        dangXuatTaiCho();
    } else if (kq.ma < 0) {
        datLoi(MayChu::khongNoiDuoc() + QStringLiteral(": ") + kq.traLoi.value(QStringLiteral("error")).toString());
    } else {
        datLoi(Chu::ttMayChuLoi(kq.ma));
    }
}

QCoro::Task<void> TaiKhoan::taiAnh(QString diaChi) {
    if (diaChi.isEmpty() || diaChi == anhDaTai_) co_return;
    const QUrl url(diaChi, QUrl::StrictMode);
    // Only web addresses: the snapshot comes from outside, and a local file or another
    // scheme has no business being read as the avatar.
    if (!Luat::laDiaChiWeb(url)) {
        qCInfo(nhatKyService) << "Avatar: refused, not a web address, host" << url.host();
        co_return;
    }
    // Recorded before the fetch, this also names the picture on its way. The same address is not
    // fetched again, even after a failed download, until another address replaces it or
    // xoaTaiKhoan clears it.
    anhDaTai_ = diaChi;

    QPointer<TaiKhoan> self(this);
    GoiMang::KetQua kq = co_await GoiMang::goi(this, QNetworkRequest(url), "GET", std::nullopt,
                                               {std::chrono::milliseconds(anhToiDaMs), anhToiDaByte});
    if (self && !kq.duoc()) qCInfo(nhatKyService) << "Avatar: download failed:" << kq.maLoi << "host" << url.host();
    if (!self || !kq.duoc() || kq.than.isEmpty()) co_return;
    // Decoding a picture from outside takes its time, and never the main thread's. The body goes
    // with it, so that the worker frees it (up to the fetch's cap) before it gives memory back.
    QFuture<QImage> giai = QtConcurrent::run(&GiaiMaAnh::doc, std::move(kq.than), anhCanh);
    QImage anh = co_await giai;
    if (self && anh.isNull())
        qCInfo(nhatKyService) << "Avatar: refused, not a picture within bounds, host" << url.host();
    if (!self || anh.isNull()) co_return;
    // Signed out, or a newer snapshot moved to another picture, while this one was on its way.
    if (anhDaTai_ != diaChi) co_return;
    datAnh(std::move(anh));
}

void TaiKhoan::dangXuatTaiCho() {
    mayChu_->goGhep();
    xoaTaiKhoan();
}

// Also runs directly on the client's biGo signal, where goGhep is not needed. loi_ is left alone,
// so an error already set stays readable.
void TaiKhoan::xoaTaiKhoan() {
    datMoi(std::nullopt);
    datAnh(QImage());
    // Lets the next sign-in fetch the same address again, and makes a download still on its way
    // drop its picture in taiAnh.
    anhDaTai_.clear();
    huyCho();
    if (doi) doi(std::nullopt);
}

QCoro::Task<void> TaiKhoan::dangNhap() {
    QPointer<TaiKhoan> self(this);
    datLoi(std::nullopt);
    const bool daGhep = co_await mayChu_->xinMa();
    if (!self) co_return;
    if (daGhep) {
        // Already paired, so no browser is opened; the next tick finds the read overdue.
        docCuoi_ = -100000;
        co_return;
    }
    if (mayChu_->maGhep().size() == 6) {
        // Must precede datDangCho(true): nhip measures the wait from choTu_, and slots on the
        // signal may read it.
        choTu_ = giay_;
        datDangCho(true);
        moWeb(mayChu_->linkGhep());
    } else {
        datLoi(mayChu_->trangThai());
    }
}

QCoro::Task<void> TaiKhoan::dangXuat() {
    QPointer<TaiKhoan> self(this);
    const QString token = mayChu_->token();
    if (!token.isEmpty()) {
        const MayChu::KetQua kq = co_await mayChu_->goiJson(QStringLiteral("/api/thiet-bi/go"), QJsonObject(), token);
        // The answer does not matter: the local sign-out below follows even when the service could
        // not be reached.
        Q_UNUSED(kq);
        if (!self) co_return;
    }
    dangXuatTaiCho();
}

QCoro::Task<bool> TaiKhoan::datHoSoCongKhai(bool congKhai) {
    const QString token = mayChu_->token();
    if (token.isEmpty()) co_return false;
    QPointer<TaiKhoan> self(this);
    QJsonObject than;
    than.insert(QStringLiteral("congKhai"), congKhai);
    const MayChu::KetQua kq = co_await mayChu_->goiJson(QStringLiteral("/api/thiet-bi/ho-so"), than, token);
    const bool nhan = kq.ma == 200;
    if (!self) co_return nhan;
    // The snapshot changes only if the same sign-in still holds and has a profile. Otherwise the
    // caller still gets true for an accepted change, and the next read brings the new value.
    if (nhan && mayChu_->token() == token && moi_ && moi_->hoSo) {
        ThongTin tin = *moi_;
        tin.hoSo->congKhai = congKhai;
        datMoi(std::move(tin));
    }
    co_return nhan;
}

QCoro::Task<TaiKhoan::TraLoiVessa> TaiKhoan::hoiVessa(QString hoi, QList<QPair<QString, QString>> lichSu,
                                                      std::optional<QJsonObject> pc) {
    const QString token = mayChu_->token();
    if (token.isEmpty()) {
        TraLoiVessa chuaVao;
        chuaVao.loi = NgonNgu::chon(QStringLiteral("Đăng nhập Velmora trong app để hỏi Vessa."),
                                    QStringLiteral("Sign in to Velmora in the app to ask Vessa."));
        co_return chuaVao;
    }
    QJsonObject than;
    than.insert(QStringLiteral("hoi"), hoi);
    QJsonArray ls;
    for (const auto& [h, d] : lichSu) {
        QJsonObject cap;
        cap.insert(QStringLiteral("hoi"), h);
        cap.insert(QStringLiteral("dap"), d);
        ls.append(cap);
    }
    than.insert(QStringLiteral("lichSu"), ls);
    if (pc) than.insert(QStringLiteral("pc"), *pc);

    // Nothing after this wait touches a member, only locals and static functions, so no QPointer
    // is needed.
    const MayChu::KetQua kq = co_await mayChu_->goiJson(QStringLiteral("/api/thiet-bi/hoi-vessa"), than, token);
    if (!kq.traLoi.value(QStringLiteral("dap")).isString())
        qCInfo(nhatKyService) << "Vessa: no answer, status" << kq.ma;
    TraLoiVessa tl;
    // Filled in whatever the outcome, since a refusal may carry the number too.
    tl.conLai = soNguyenJson(kq.traLoi.value(QStringLiteral("conLai")));
    const QJsonValue dap = kq.traLoi.value(QStringLiteral("dap"));
    const QJsonValue loi = kq.traLoi.value(QStringLiteral("error"));
    // The order decides which text wins: an answer first, then no connection, then the service's
    // own error text, and last a message made from the status.
    if (dap.isString())
        tl.dap = dap.toString();
    else if (kq.ma < 0)
        tl.loi = MayChu::khongNoiDuoc();
    else if (loi.isString())
        tl.loi = loi.toString();
    else
        tl.loi = Chu::ttMayChuLoi(kq.ma);
    co_return tl;
}

QString TaiKhoan::linkHoSo() const {
    // Without a snapshot or a handle there is no profile address to build, so the link falls back
    // to the account page.
    if (moi_ && !moi_->handle.isEmpty()) return mayChu_->goc() + QStringLiteral("/brisneler/") + moi_->handle;
    return mayChu_->goc() + QStringLiteral("/tai-khoan");
}

void TaiKhoan::moWeb(const QString& diaChi) {
    if (moDiaChi_) moDiaChi_->openText(diaChi);
}
