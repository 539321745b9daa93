#include "core/GoiMang.h"

#include "core/NhatKy.h"

#include <QFile>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QUrl>
#include <QCoro/QCoroFuture>

#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace GoiMang {

namespace {

using DongHo = std::chrono::steady_clock;
using Loi = KetQua::Loi;

// What one step of unpacking makes at most, so the cap is checked between small pieces.
constexpr qint64 manhGiai = 64 * 1024;
// The longest the request's thread sleeps before it looks at its deadlines again.
constexpr int nguMaxMs = 1000;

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

    // Unpacks `n` bytes at `vao` and hands each piece to `nhan`, asking no more than `conLai()`
    // bytes of it; stops when `nhan` says so. False when the data is corrupt.
    bool giai(const char* vao, qint64 n, const std::function<qint64()>& conLai,
              const std::function<bool(const char*, qint64)>& nhan) {
        coVao_ = coVao_ || n > 0;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(vao));
        z_.avail_in = uInt(n);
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

// What a request asks, taken from the caller's request before its thread starts.
struct YeuCau {
    QUrl url;
    QByteArray phuong;
    std::optional<QByteArray> than;
    QList<QPair<QByteArray, QByteArray>> dau;
    int chinhSach = QNetworkRequest::NoLessSafeRedirectPolicy;
    int soChuyen = 50;
    // The request asks for gzip or deflate and unpacks them; otherwise the body is taken as it
    // comes.
    bool giaiMa = false;
    // The file the body goes to; empty: the body is kept.
    QString tep;
};

// What the caller's thread and the request's thread share: the caller may end the request.
struct Dung {
    std::atomic<bool> huy{false};
    std::atomic<bool> xong{false};
    std::mutex khoa;
    CURLM* multi = nullptr;

    void goi() {
        huy = true;
        const std::lock_guard k(khoa);
        if (multi) curl_multi_wakeup(multi);
    }
};

// One request on its thread: every hop (redirects) and what it brought.
class Chay {
public:
    Chay(const YeuCau& yc, qint64 toiDa, QFile* tep) : yc_(yc), toiDa_(toiDa), tep_(tep) {}

    // A hop starts: the head and the body begin again.
    void batDau(const QUrl& url, bool dauRong) {
        url_ = url;
        dauRong_ = dauRong;
        ma_ = 0;
        dauXong_ = false;
        chuyenDen_.reset();
        giaiNen_.reset();
        than_.clear();
        tong_ = 0;
        lanCuoi_ = DongHo::now();
    }

    // A line of a head (curl hands the status line, each header and the blank line that ends
    // it); false ends the hop.
    bool dong(const char* p, size_t n) {
        lanCuoi_ = DongHo::now();
        byteDau_ += qint64(n);
        if (byteDau_ > toiDaDau) {
            ngung(Loi::mang, QNetworkReply::ProtocolFailure, QStringLiteral("The reply's head is larger than allowed"));
            return false;
        }
        const QByteArray d = QByteArray(p, qsizetype(n)).trimmed();
        if (d.startsWith("HTTP/")) {
            ma_ = d.split(' ').value(1).toInt();
            maHoa_.clear();
            viTri_.clear();
            doDai_ = -1;
            return true;
        }
        if (!d.isEmpty()) {
            const qsizetype hai = d.indexOf(':');
            if (hai <= 0) return true;
            const QByteArray ten = d.left(hai).trimmed().toLower();
            const QByteArray giaTri = d.mid(hai + 1).trimmed();
            if (ten == "content-encoding") maHoa_ = giaTri;
            if (ten == "location") viTri_ = giaTri;
            if (ten == "content-length") {
                bool so = false;
                doDai_ = giaTri.toLongLong(&so);
                if (!so) doDai_ = -1;
            }
            return true;
        }
        return hetDau();
    }

    // A piece of the body as it came on the wire; false ends the hop.
    bool than(const char* p, size_t n) {
        lanCuoi_ = DongHo::now();
        if (dung_ != Loi::khong) return false;
        if (!giaiNen_) return nhan(p, qint64(n));
        const bool lanh = giaiNen_->giai(
            p, qint64(n), [this] { return toiDa_ - tong_ + 1; },
            [this](const char* q, qint64 m) { return nhan(q, m); });
        if (dung_ != Loi::khong) return false;
        if (lanh) return true;
        ngung(Loi::mang, QNetworkReply::ProtocolFailure, QStringLiteral("The compressed body is corrupt"));
        return false;
    }

    void ngung(Loi vi, QNetworkReply::NetworkError ma, QString moTa) {
        if (dung_ != Loi::khong) return;
        dung_ = vi;
        maRieng_ = ma;
        loiRieng_ = std::move(moTa);
    }

    Loi dung() const { return dung_; }
    QNetworkReply::NetworkError maRieng() const { return maRieng_; }
    const QString& loiRieng() const { return loiRieng_; }
    // The reply's own head has come whole (a redirect's does not count).
    bool dauXong() const { return dauXong_; }
    DongHo::time_point lanCuoi() const { return lanCuoi_; }
    const std::optional<QUrl>& chuyenDen() const { return chuyenDen_; }
    int ma() const { return ma_; }
    bool tron() const { return !giaiNen_ || giaiNen_->tron(); }
    QByteArray layThan() { return std::move(than_); }

private:
    // The end of a head. An interim one (1xx) is followed by the reply's own; a redirect the
    // policy allows ends the hop before its body.
    bool hetDau() {
        // Nor do the trailers of a chunked body change what the head said.
        if (ma_ < 200 || dauXong_) return true;
        if ((ma_ == 301 || ma_ == 302 || ma_ == 303 || ma_ == 307 || ma_ == 308) && !viTri_.isEmpty()) {
            chuyenDen_ = nenTheo();
            if (chuyenDen_) return false;
        }
        dauXong_ = true;
        if (yc_.giaiMa && !maHoa_.isEmpty()) {
            giaiNen_ = std::make_unique<GiaiNen>();
            if (!giaiNen_->bat(maHoa_)) giaiNen_.reset();
        }
        // A body announced larger than the cap goes before a byte of it is read.
        const bool coThan = !dauRong_ && ma_ != 204 && ma_ != 304;
        if (!giaiNen_ && coThan && doDai_ > toiDa_) {
            ngung(Loi::quaLon, QNetworkReply::UnknownContentError, QStringLiteral("The reply is larger than allowed"));
            return false;
        }
        return true;
    }

    // Where the redirect leads, when the request's policy lets it go there.
    std::optional<QUrl> nenTheo() const {
        const QUrl den = url_.resolved(QUrl::fromEncoded(viTri_));
        const QString loai = den.scheme().toLower();
        if (!den.isValid() || den.host().isEmpty() || (loai != u"http" && loai != u"https")) return std::nullopt;
        const bool tuHttps = url_.scheme().toLower() == u"https";
        switch (yc_.chinhSach) {
        case QNetworkRequest::ManualRedirectPolicy: return std::nullopt;
        case QNetworkRequest::SameOriginRedirectPolicy: {
            const int macDinh = tuHttps ? 443 : 80;
            if (loai != url_.scheme().toLower() || den.host() != url_.host() || den.port(macDinh) != url_.port(macDinh))
                return std::nullopt;
            return den;
        }
        default: return tuHttps && loai != u"https" ? std::nullopt : std::optional<QUrl>(den);
        }
    }

    // Takes `n` bytes of body; false once the request is over.
    bool nhan(const char* p, qint64 n) {
        tong_ += n;
        if (tong_ > toiDa_) {
            ngung(Loi::quaLon, QNetworkReply::UnknownContentError, QStringLiteral("The reply is larger than allowed"));
            return false;
        }
        if (!tep_) {
            than_.append(p, n);
            return true;
        }
        if (tep_->write(p, n) == n) return true;
        ngung(Loi::ghiTep, QNetworkReply::NoError, tep_->errorString());
        return false;
    }

    const YeuCau& yc_;
    const qint64 toiDa_;
    QFile* const tep_;
    QUrl url_;
    bool dauRong_ = false;
    // Every head of the request so far, redirects included.
    qint64 byteDau_ = 0;
    // The head of this hop.
    int ma_ = 0;
    QByteArray maHoa_;
    QByteArray viTri_;
    qint64 doDai_ = -1;
    bool dauXong_ = false;
    std::optional<QUrl> chuyenDen_;
    // The body of this hop.
    std::unique_ptr<GiaiNen> giaiNen_;
    QByteArray than_;
    qint64 tong_ = 0;
    DongHo::time_point lanCuoi_;
    Loi dung_ = Loi::khong;
    QNetworkReply::NetworkError maRieng_ = QNetworkReply::NoError;
    QString loiRieng_;
};

size_t nhanDau(char* p, size_t, size_t n, void* chay) {
    return static_cast<Chay*>(chay)->dong(p, n) ? n : 0;
}

size_t nhanThan(char* p, size_t, size_t n, void* chay) {
    return static_cast<Chay*>(chay)->than(p, n) ? n : 0;
}

// curl's failure in Qt's terms, as the callers tell them to the user.
QNetworkReply::NetworkError maQt(CURLcode ma) {
    switch (ma) {
    case CURLE_COULDNT_CONNECT: return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST: return QNetworkReply::HostNotFoundError;
    case CURLE_OPERATION_TIMEDOUT: return QNetworkReply::TimeoutError;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return QNetworkReply::RemoteHostClosedError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE: return QNetworkReply::SslHandshakeFailedError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return QNetworkReply::ProtocolUnknownError;
    default: return QNetworkReply::ProtocolFailure;
    }
}

// The request's headers as curl takes them; false when one would break the request's lines.
bool dauCurl(const QList<QPair<QByteArray, QByteArray>>& dau, curl_slist** ra) {
    for (const auto& [ten, giaTri] : dau) {
        for (const QByteArray& b : {ten, giaTri})
            if (b.contains('\r') || b.contains('\n') || b.contains('\0')) return false;
        // "Name;" is curl's way to send a header with an empty value.
        const QByteArray dong = giaTri.isEmpty() ? ten + ';' : ten + ": " + giaTri;
        *ra = curl_slist_append(*ra, dong.constData());
    }
    // No waiting for a "100 Continue" before a body.
    *ra = curl_slist_append(*ra, "Expect:");
    return true;
}

// One hop as curl runs it.
CURL* taoHop(const QUrl& url, const QByteArray& phuong, const std::optional<QByteArray>& than, curl_slist* dau,
             Chay* chay, char* loi, long ketNoiMs) {
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    curl_easy_setopt(e, CURLOPT_URL, url.toEncoded().constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Never a proxy from the environment.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    // Redirects are followed here, where the request's policy and the bounds apply to them.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // The body is unpacked here, under the cap, or taken as it comes.
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, dau);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, nhanDau);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, chay);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, nhanThan);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, chay);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, loi);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(ketNoiMs, 1L));
    if (phuong == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (than) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(than->size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, than->constData());
        if (phuong != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, phuong.constData());
    } else if (phuong != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, phuong.constData());
    }
    return e;
}

KetQua thatBai(Loi loi, QNetworkReply::NetworkError ma, QString moTa) {
    KetQua kq;
    kq.loi = loi;
    kq.maLoi = ma;
    kq.moTa = std::move(moTa);
    return kq;
}

// The request from its first hop to its end, on the request's own thread.
KetQua chay(YeuCau yc, GioiHan gh, Dung& dung) {
    const DongHo::time_point batDau = DongHo::now();
    const DongHo::time_point hanCa = batDau + gh.han;
    const DongHo::time_point hanDau = batDau + std::min(gh.hanDau, gh.han);
    // Only the host: a query or body may carry a token or a text to translate.
    const QString may = yc.url.host();

    QFile f(yc.tep);
    if (!yc.tep.isEmpty() && !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return thatBai(Loi::ghiTep, QNetworkReply::NoError, f.errorString());

    CURLM* m = curl_multi_init();
    if (!m) return thatBai(Loi::mang, QNetworkReply::UnknownNetworkError, QStringLiteral("Out of memory"));
    {
        const std::lock_guard k(dung.khoa);
        dung.multi = m;
    }
    Chay c(yc, gh.toiDaByte, yc.tep.isEmpty() ? nullptr : &f);
    QUrl url = yc.url;
    QByteArray phuong = yc.phuong;
    std::optional<QByteArray> than = yc.than;
    QList<QPair<QByteArray, QByteArray>> dau = yc.dau;
    KetQua kq;
    for (int daChuyen = 0;; ++daChuyen) {
        curl_slist* ds = nullptr;
        char loi[CURL_ERROR_SIZE] = {};
        const long conMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(hanCa - DongHo::now()).count());
        c.batDau(url, phuong == "HEAD");
        CURL* e = dauCurl(dau, &ds) ? taoHop(url, phuong, than, ds, &c, loi, conMs) : nullptr;
        if (!e) {
            curl_slist_free_all(ds);
            kq = thatBai(Loi::mang, QNetworkReply::ProtocolInvalidOperationError,
                         QStringLiteral("The request cannot be sent"));
            break;
        }
        curl_multi_add_handle(m, e);
        // A bound this side keeps: why the hop was ended.
        std::optional<KetQua> bien;
        int conChay = 1;
        for (;;) {
            curl_multi_perform(m, &conChay);
            if (conChay == 0) break;
            const DongHo::time_point bay = DongHo::now();
            if (dung.huy) {
                bien = thatBai(Loi::mang, QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
                break;
            }
            DongHo::time_point toi = hanCa;
            if (!c.dauXong()) toi = std::min(toi, hanDau);
            if (gh.imLang.count() > 0) toi = std::min(toi, c.lanCuoi() + gh.imLang);
            if (bay >= toi) {
                bien = thatBai(Loi::hetGio, QNetworkReply::TimeoutError, QStringLiteral("Operation timed out"));
                break;
            }
            const auto cho = std::chrono::duration_cast<std::chrono::milliseconds>(toi - bay).count() + 1;
            curl_multi_poll(m, nullptr, 0, int(std::min<qint64>(cho, nguMaxMs)), nullptr);
        }
        CURLcode ma = CURLE_OK;
        int conTin = 0;
        while (CURLMsg* tin = curl_multi_info_read(m, &conTin))
            if (tin->msg == CURLMSG_DONE && tin->easy_handle == e) ma = tin->data.result;
        curl_multi_remove_handle(m, e);
        curl_easy_cleanup(e);
        curl_slist_free_all(ds);

        if (bien) {
            kq = *bien;
        } else if (c.dung() != Loi::khong) {
            kq = thatBai(c.dung(), c.maRieng(), c.loiRieng());
        } else if (c.chuyenDen()) {
            if (daChuyen >= yc.soChuyen) {
                kq = thatBai(Loi::mang, QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
                break;
            }
            // As browsers do: a 303, and a 301 or 302 after a POST, fetch the new place with a GET.
            const int maChuyen = c.ma();
            if ((maChuyen == 303 && phuong != "HEAD") || ((maChuyen == 301 || maChuyen == 302) && phuong == "POST")) {
                phuong = "GET";
                than.reset();
                dau.removeIf([](const auto& h) { return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
            }
            url = *c.chuyenDen();
            continue;
        } else if (ma != CURLE_OK) {
            const bool het = ma == CURLE_OPERATION_TIMEDOUT;
            kq = thatBai(het ? Loi::hetGio : Loi::mang, maQt(ma),
                         loi[0] ? QString::fromLocal8Bit(loi) : QString::fromLatin1(curl_easy_strerror(ma)));
        } else if (!c.tron()) {
            kq = thatBai(Loi::mang, QNetworkReply::ProtocolFailure, QStringLiteral("The compressed body ends short"));
        } else {
            if (c.ma() > 0) kq.http = c.ma();
            kq.than = c.layThan();
        }
        break;
    }
    {
        const std::lock_guard k(dung.khoa);
        dung.multi = nullptr;
    }
    curl_multi_cleanup(m);

    if (f.isOpen()) {
        if (!f.flush() && kq.duoc()) kq = thatBai(Loi::ghiTep, QNetworkReply::NoError, f.errorString());
        f.close();
    }
    if (kq.loi == Loi::hetGio || kq.loi == Loi::quaLon)
        qCInfo(nhatKyCore) << "Request to" << may
                           << (kq.loi == Loi::hetGio ? "ran past its deadline" : "brought more than its cap");
    else if (!kq.duoc())
        qCDebug(nhatKyCore) << "Request to" << may << "failed, error" << kq.maLoi;
    return kq;
}

// Every request's thread. Each request runs on one of its own, so no request waits for
// another; the threads that ended are joined as new ones start. Never destroyed: a request still
// running at exit is neither joined, which would hold the exit up, nor woken to end and log while
// the application and the program's statics go.
class Vien {
public:
    static Vien& ca() {
        static Vien* const v = new Vien;
        return *v;
    }

    QFuture<KetQua> chay(std::shared_ptr<Dung> d, std::function<KetQua()> viec) {
        QPromise<KetQua> hua;
        QFuture<KetQua> f = hua.future();
        hua.start();
        const std::lock_guard k(khoa_);
        don();
        ds_.push_back({d, std::thread([d, viec = std::move(viec), hua = std::move(hua)]() mutable {
                           hua.addResult(viec());
                           hua.finish();
                           d->xong = true;
                       })});
        return f;
    }

    Vien(const Vien&) = delete;
    Vien& operator=(const Vien&) = delete;
    ~Vien() = delete;

private:
    Vien() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void don() {
        for (auto it = ds_.begin(); it != ds_.end();) {
            if (!it->dung->xong) {
                ++it;
                continue;
            }
            it->luong.join();
            it = ds_.erase(it);
        }
    }

    struct Luong {
        std::shared_ptr<Dung> dung;
        std::thread luong;
    };
    std::mutex khoa_;
    std::list<Luong> ds_;
};

// Runs the request on its thread and waits for its result without holding the calling thread.
QCoro::Task<KetQua> doi(QObject* chu, YeuCau yc, GioiHan gh) {
    auto d = std::make_shared<Dung>();
    QFuture<KetQua> f = Vien::ca().chay(d, [d, yc = std::move(yc), gh] { return chay(yc, gh, *d); });
    // The owner's going ends the request; the connection goes with this wait.
    QObject canh;
    if (chu) QObject::connect(chu, &QObject::destroyed, &canh, [d] { d->goi(); });
    KetQua kq = co_await f;
    co_return kq;
}

YeuCau tuQt(const QNetworkRequest& r, QByteArray phuong, std::optional<QByteArray> than) {
    YeuCau yc;
    yc.url = r.url();
    yc.phuong = std::move(phuong);
    yc.than = std::move(than);
    for (const QByteArray& ten : r.rawHeaderList()) yc.dau.append(qMakePair(ten, r.rawHeader(ten)));
    yc.chinhSach =
        r.attribute(QNetworkRequest::RedirectPolicyAttribute, int(QNetworkRequest::NoLessSafeRedirectPolicy)).toInt();
    yc.soChuyen = r.maximumRedirectsAllowed();
    return yc;
}

}  // namespace

QCoro::Task<KetQua> goi(QObject* chu, QNetworkRequest yeuCau, QByteArray phuong, std::optional<QByteArray> than,
                        GioiHan gioiHan) {
    YeuCau yc = tuQt(yeuCau, std::move(phuong), std::move(than));
    // The body is unpacked here, a piece at a time under the cap. A caller that names encodings
    // of its own unpacks them itself.
    if (!yeuCau.hasRawHeader("Accept-Encoding")) {
        yc.dau.append(qMakePair(QByteArray("Accept-Encoding"), QByteArray("gzip, deflate")));
        yc.giaiMa = true;
    }
    return doi(chu, std::move(yc), gioiHan);
}

QCoro::Task<KetQua> taiVe(QObject* chu, QNetworkRequest yeuCau, QString tep, GioiHan gioiHan) {
    YeuCau yc = tuQt(yeuCau, "GET", std::nullopt);
    // The bytes as the host keeps them: what the cap and the stated length count is what is
    // written.
    yc.dau.removeIf([](const auto& h) { return h.first.compare("Accept-Encoding", Qt::CaseInsensitive) == 0; });
    yc.dau.append(qMakePair(QByteArray("Accept-Encoding"), QByteArray("identity")));
    yc.tep = std::move(tep);
    return doi(chu, std::move(yc), gioiHan);
}

}  // namespace GoiMang
