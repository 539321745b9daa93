#include "core/GoiMang.h"

#include "core/ChoToiDa.h"
#include "core/NhatKy.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stop_token>

namespace GoiMang {

namespace {

// How much Qt may hold for the reply before it waits for the body to be read: a thread that is
// busy for a while then finds at most this much waiting, whatever the host sends meanwhile.
constexpr qint64 boDem = 256 * 1024;
// What one step of unpacking makes at most, so the cap is checked between small pieces.
constexpr qint64 manhGiai = 64 * 1024;

// The reply goes when the request is over, unless its manager took it along already.
struct GiuTraLoi {
    QPointer<QNetworkReply> r;
    ~GiuTraLoi() {
        if (r) r->deleteLater();
    }
};

// Unpacks a gzip or deflate body a piece at a time.
class GiaiNen {
public:
    GiaiNen() = default;
    GiaiNen(const GiaiNen&) = delete;
    GiaiNen& operator=(const GiaiNen&) = delete;
    ~GiaiNen() {
        if (dangDung_) inflateEnd(&z_);
    }

    // False for an encoding this side did not ask for.
    bool bat(const QByteArray& maHoa) {
        const QByteArray m = maHoa.trimmed().toLower();
        // gzip is taken with a zlib head too, as some hosts send it; deflate is the zlib format.
        const int cuaSo = m == "gzip" || m == "x-gzip" ? 15 + 32 : m == "deflate" ? 15 : 0;
        if (cuaSo == 0) return false;
        dangDung_ = inflateInit2(&z_, cuaSo) == Z_OK;
        gzip_ = cuaSo != 15;
        return dangDung_;
    }
    // The last stream ended where the body did (an empty body is whole too).
    bool tron() const { return !dangDung_ || het_ || !coVao_; }

    // Unpacks `vao` and hands each piece to `nhan`, asking no more than `conLai()` bytes of it;
    // stops when `nhan` says so. False when the data is corrupt.
    bool giai(const QByteArray& vao, const std::function<qint64()>& conLai,
              const std::function<bool(const char*, qint64)>& nhan) {
        coVao_ = coVao_ || !vao.isEmpty();
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(vao.constData()));
        z_.avail_in = uInt(vao.size());
        for (;;) {
            if (het_) {
                if (z_.avail_in == 0) return true;
                // Another gzip member follows; anything after a deflate stream is not the body.
                if (!gzip_ || inflateReset(&z_) != Z_OK) return false;
                het_ = false;
            }
            ra_.resize(manhGiai);
            z_.next_out = reinterpret_cast<Bytef*>(ra_.data());
            z_.avail_out = uInt(std::clamp<qint64>(conLai(), 1, manhGiai));
            const uInt truoc = z_.avail_out;
            const int kq = inflate(&z_, Z_NO_FLUSH);
            const qint64 ra = truoc - z_.avail_out;
            if (ra > 0 && !nhan(ra_.constData(), ra)) return true;
            if (kq == Z_STREAM_END) {
                het_ = true;
                continue;
            }
            if (kq == Z_BUF_ERROR || (kq == Z_OK && z_.avail_in == 0 && z_.avail_out > 0)) return true;
            if (kq != Z_OK) return false;
        }
    }

private:
    z_stream z_{};
    QByteArray ra_;
    bool dangDung_ = false;
    bool gzip_ = false;
    bool het_ = false;
    bool coVao_ = false;
};

// What happens to one reply while it runs; all of it on the thread that sent it.
struct Chay {
    QPointer<QNetworkReply> r;
    qint64 toiDa = 0;
    // The body goes here, or to `tep` when there is one.
    QByteArray than;
    QFile* tep = nullptr;
    qint64 tong = 0;
    qint64 tho = 0;  // body bytes as they came on the wire, packed or not
    KetQua::Loi dung = KetQua::Loi::khong;
    // A failure this side found, told as Qt would tell its own.
    QString loiRieng;
    QNetworkReply::NetworkError maRieng = QNetworkReply::NoError;
    bool coDau = false;
    std::unique_ptr<GiaiNen> giaiNen;
    QTimer* imLang = nullptr;

    void ngung(KetQua::Loi vi) {
        if (dung != KetQua::Loi::khong || !r) return;
        dung = vi;
        if (!r->isFinished()) r->abort();
    }
    // The deadlines count only while the reply runs.
    void het() {
        if (r && !r->isFinished()) ngung(KetQua::Loi::hetGio);
    }
    void conSong() {
        if (imLang) imLang->start();
    }
    // The head: how the body is packed, and whether its stated size already passes the cap.
    void dau() {
        if (coDau || !r) return;
        const QVariant ma = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!ma.isValid()) return;
        coDau = true;
        const QByteArray maHoa = r->rawHeader("Content-Encoding");
        if (!maHoa.isEmpty()) {
            giaiNen = std::make_unique<GiaiNen>();
            if (giaiNen->bat(maHoa)) return;
            giaiNen.reset();
        }
        // A body announced larger than the cap goes before a byte of it is read.
        const QVariant dai = r->header(QNetworkRequest::ContentLengthHeader);
        if (dai.isValid() && dai.toLongLong() > toiDa) ngung(KetQua::Loi::quaLon);
    }
    // A redirect that Qt follows: the next head says how the body is packed.
    void chuyen() {
        coDau = false;
        giaiNen.reset();
    }
    bool tron() const { return !giaiNen || giaiNen->tron(); }
    // Takes `n` bytes of body; false once the request is over.
    bool nhan(const char* p, qint64 n) {
        tong += n;
        if (tong > toiDa) {
            ngung(KetQua::Loi::quaLon);
            return false;
        }
        if (!tep) {
            than.append(p, n);
            return true;
        }
        if (tep->write(p, n) == n) return true;
        loiRieng = tep->errorString();
        ngung(KetQua::Loi::ghiTep);
        return false;
    }
    void doc() {
        if (dung != KetQua::Loi::khong || !r) return;
        dau();
        while (dung == KetQua::Loi::khong && r->bytesAvailable() > 0) {
            conSong();
            // Never more than the cap leaves room for, plus the one byte that passes it.
            const qint64 conLai = toiDa - tong + 1;
            if (!giaiNen) {
                const QByteArray phan = r->read(std::min({r->bytesAvailable(), conLai, boDem}));
                if (phan.isEmpty()) return;
                tho += phan.size();
                nhan(phan.constData(), phan.size());
                continue;
            }
            const QByteArray phan = r->read(std::min(r->bytesAvailable(), boDem));
            if (phan.isEmpty()) return;
            tho += phan.size();
            const bool lanh = giaiNen->giai(
                phan, [this] { return toiDa - tong + 1; }, [this](const char* p, qint64 n) { return nhan(p, n); });
            if (!lanh) {
                loiRieng = QStringLiteral("The compressed body is corrupt");
                maRieng = QNetworkReply::ProtocolFailure;
                ngung(KetQua::Loi::mang);
            }
        }
    }
};

// Whether a reply that says how long its body is brought less. Qt now and then reports a
// connection closed in the middle of such a body as a reply that finished well.
bool ngan(QNetworkReply* r, qint64 tho) {
    const QVariant dai = r->header(QNetworkRequest::ContentLengthHeader);
    if (!dai.isValid() || tho >= dai.toLongLong()) return false;
    // No body comes after a HEAD, nor with these statuses, whatever length they state.
    const bool dau = r->operation() == QNetworkAccessManager::HeadOperation ||
                     r->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray() == "HEAD";
    const int ma = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return !dau && ma >= 200 && ma != 204 && ma != 304;
}

// What a reply that finished brought: how it failed, or its status and body. `may` names it in
// the log.
KetQua ketThuc(QNetworkReply* r, Chay& chay, const QString& may) {
    KetQua kq;
    chay.doc();
    kq.maLoi = chay.loiRieng.isEmpty() ? r->error() : chay.maRieng;
    kq.moTa = chay.loiRieng.isEmpty() ? r->errorString() : chay.loiRieng;
    if (chay.dung != KetQua::Loi::khong) {
        kq.loi = chay.dung;
        qCInfo(nhatKyCore) << "Request to" << may
                           << (kq.loi == KetQua::Loi::hetGio ? "ran past its deadline" : "brought more than its cap");
        return kq;
    }
    // A connection that fails after the head came still brought no whole reply, nor does a body
    // Qt found broken or whose packed stream stops short. A redirect left unfollowed is the
    // exception: that reply is complete.
    const bool dut = (kq.maLoi != QNetworkReply::NoError && kq.maLoi < QNetworkReply::ContentAccessDenied &&
                      kq.maLoi != QNetworkReply::InsecureRedirectError) ||
                     kq.maLoi == QNetworkReply::ProtocolFailure;
    if (dut || !chay.tron()) {
        if (!dut) {
            kq.maLoi = QNetworkReply::ProtocolFailure;
            kq.moTa = QStringLiteral("The compressed body ends short");
        }
        kq.loi = KetQua::Loi::mang;
        qCDebug(nhatKyCore) << "Request to" << may << "failed, error" << kq.maLoi;  // its text may hold the whole URL
        return kq;
    }
    const QVariant ma = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (ngan(r, chay.tho)) {
        kq.loi = KetQua::Loi::mang;
        kq.maLoi = QNetworkReply::RemoteHostClosedError;
        kq.moTa = QStringLiteral("The body ends before its stated length");
        qCDebug(nhatKyCore) << "Request to" << may << "failed: the body ends before its stated length";
        return kq;
    }
    if (ma.isValid()) kq.http = ma.toInt();
    kq.than = std::move(chay.than);
    return kq;
}

QCoro::Task<KetQua> goiVao(QNetworkAccessManager* nam, QNetworkRequest yeuCau, QByteArray phuong,
                           std::optional<QByteArray> than, GioiHan gioiHan, QFile* tep, std::stop_token huy) {
    KetQua kq;
    const QDeadlineTimer han(gioiHan.han);
    // The body is unpacked here, a piece at a time under the cap; Qt would unpack all it holds at
    // once. A caller that names encodings of its own unpacks them itself.
    if (!yeuCau.hasRawHeader("Accept-Encoding")) yeuCau.setRawHeader("Accept-Encoding", "gzip, deflate");
    QNetworkReply* r = than ? nam->sendCustomRequest(yeuCau, phuong, *than) : nam->sendCustomRequest(yeuCau, phuong);
    const GiuTraLoi giu{r};
    r->setReadBufferSize(std::min(boDem, gioiHan.toiDaByte + 1));

    auto chay = std::make_shared<Chay>();
    chay->r = r;
    chay->toiDa = gioiHan.toiDaByte;
    chay->tep = tep;
    // The gate opens when the reply finishes or goes; the deadline ends the reply, which then
    // finishes. The gate's own deadline is a second late, for a reply that does not finish
    // when told to.
    ChoMotLan cong(QDeadlineTimer(gioiHan.han + std::chrono::seconds(1)));
    ChoMotLan* c = &cong;
    QObject::connect(r, &QNetworkReply::metaDataChanged, cong.canh(), [chay] {
        chay->conSong();
        chay->dau();
    });
    QObject::connect(r, &QNetworkReply::redirected, cong.canh(), [chay] { chay->chuyen(); });
    QObject::connect(r, &QIODevice::readyRead, cong.canh(), [chay] { chay->doc(); });
    QObject::connect(r, &QNetworkReply::finished, cong.canh(), [c] { c->mo(); });
    QObject::connect(r, &QObject::destroyed, cong.canh(), [c] { c->mo(); });
    auto* hen = new QTimer(cong.canh());
    hen->setSingleShot(true);
    QObject::connect(hen, &QTimer::timeout, cong.canh(), [chay] { chay->het(); });
    hen->start(int(std::max<qint64>(0, han.remainingTime())));
    if (gioiHan.imLang.count() > 0) {
        chay->imLang = new QTimer(cong.canh());
        chay->imLang->setSingleShot(true);
        chay->imLang->setInterval(gioiHan.imLang);
        QObject::connect(chay->imLang, &QTimer::timeout, cong.canh(), [chay] { chay->het(); });
        chay->imLang->start();
    }
    // A caller on another thread that gives up ends the reply on this one.
    const std::stop_callback thoi(huy, [canh = cong.canh(), chay] {
        QMetaObject::invokeMethod(
            canh, [chay] { chay->ngung(KetQua::Loi::mang); }, Qt::QueuedConnection);
    });
    if (r->isFinished()) cong.mo();
    co_await cong.cho();

    // Only the host: a query or body may carry a token or a text to translate.
    const QString may = yeuCau.url().host();
    if (!giu.r || !r->isFinished()) {
        qCInfo(nhatKyCore) << "Request to" << may << (giu.r ? "would not stop at its deadline" : "lost its manager");
        // The manager went, or the reply would not stop: nothing whole came.
        kq.loi = giu.r ? KetQua::Loi::hetGio : KetQua::Loi::mang;
        kq.maLoi = QNetworkReply::OperationCanceledError;
        kq.moTa = QStringLiteral("Operation canceled");
        co_return kq;
    }
    co_return ketThuc(r, *chay, may);
}

// The download's thread: runs one request to its end; going, it ends the request and waits.
class LuongTai final : public QThread {
public:
    using QThread::QThread;
    ~LuongTai() override {
        huy.request_stop();
        wait();
    }
    std::stop_source huy;
    std::function<void()> viec;

protected:
    void run() override { viec(); }
};

QCoro::Task<void> taiTrongLuong(QNetworkRequest yeuCau, QString tep, GioiHan gioiHan, std::stop_token huy,
                                std::shared_ptr<KetQua> ra, QEventLoop* vong) {
    QNetworkAccessManager nam;
    QFile f(tep);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ra->loi = KetQua::Loi::ghiTep;
        ra->moTa = f.errorString();
    } else {
        *ra = co_await goiVao(&nam, std::move(yeuCau), "GET", std::nullopt, gioiHan, &f, huy);
        if (!f.flush() && ra->duoc()) {
            ra->loi = KetQua::Loi::ghiTep;
            ra->moTa = f.errorString();
        }
        f.close();
    }
    vong->quit();
}

}  // namespace

QCoro::Task<KetQua> goi(QNetworkAccessManager* nam, QNetworkRequest yeuCau, QByteArray phuong,
                        std::optional<QByteArray> than, GioiHan gioiHan) {
    return goiVao(nam, std::move(yeuCau), std::move(phuong), std::move(than), gioiHan, nullptr, {});
}

QCoro::Task<KetQua> taiVe(QObject* chu, QNetworkRequest yeuCau, QString tep, GioiHan gioiHan) {
    auto ra = std::make_shared<KetQua>();
    ra->loi = KetQua::Loi::mang;
    ra->maLoi = QNetworkReply::OperationCanceledError;
    ra->moTa = QStringLiteral("Operation canceled");
    QPointer<LuongTai> luong = new LuongTai(chu);
    luong->viec = [ra, yeuCau, tep, gioiHan, huy = luong->huy.get_token()] {
        QEventLoop vong;
        bool xong = false;
        auto viec = [&]() -> QCoro::Task<void> {
            co_await taiTrongLuong(yeuCau, tep, gioiHan, huy, ra, &vong);
            xong = true;
        };
        QCoro::Task<void> t = viec();
        if (!xong) vong.exec();
    };
    // Opens when the thread has ended, or went with its owner (which waited for it).
    ChoMotLan cong(QDeadlineTimer(QDeadlineTimer::Forever));
    ChoMotLan* c = &cong;
    QObject::connect(luong, &QThread::finished, cong.canh(), [c] { c->mo(); });
    QObject::connect(luong, &QObject::destroyed, cong.canh(), [c] { c->mo(); });
    luong->start();
    co_await cong.cho();
    if (luong) {
        luong->wait();
        delete luong.data();
    }
    co_return *ra;
}

}  // namespace GoiMang
