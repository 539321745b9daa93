#include "core/GoiMang.h"

#include "core/ChangGoi.h"
#include "core/LuongGoi.h"
#include "core/NhatKy.h"

#include <QFile>
#include <QObject>
#include <QCoro/QCoroFuture>

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace GoiMang {

namespace {

using DongHo = std::chrono::steady_clock;
using Loi = KetQua::Loi;

// The longest the request's thread sleeps before it looks at its deadlines again.
constexpr int nguMaxMs = 1000;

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

KetQua thatBai(Loi loi, QNetworkReply::NetworkError ma, QString moTa) {
    KetQua kq;
    kq.loi = loi;
    kq.maLoi = ma;
    kq.moTa = std::move(moTa);
    return kq;
}

// One request from its first hop to its end, on the request's own thread.
class Chay {
public:
    Chay(const YeuCau& yc, GioiHan gh, DungGoi& dung, QFile* tep)
        : yc_(yc), gh_(gh), dung_(dung), batDau_(DongHo::now()), hanCa_(batDau_ + gh.han),
          hanDau_(batDau_ + std::min(gh.hanDau, gh.han)), chang_(yc, gh.toiDaByte, tep), url_(yc.url),
          phuong_(yc.phuong), than_(yc.than), dau_(yc.dau) {}

    KetQua chay(CURLM* m) {
        for (int daChuyen = 0;; ++daChuyen) {
            std::optional<KetQua> kq = chang(m);
            if (kq) return *kq;
            if (daChuyen >= yc_.soChuyen)
                return thatBai(Loi::mang, QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
            chuyen();
        }
    }

private:
    // One hop; none when it ends in a redirect to follow.
    std::optional<KetQua> chang(CURLM* m) {
        if (dung_.huy)
            return thatBai(Loi::mang, QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
        curl_slist* ds = nullptr;
        char loi[CURL_ERROR_SIZE] = {};
        const long conMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(hanCa_ - DongHo::now()).count());
        chang_.batDau(url_, phuong_ == "HEAD");
        QNetworkProxy proxy(QNetworkProxy::NoProxy);
        if (std::optional<KetQua> khongCo = timProxy(&proxy)) return khongCo;
        // Through a proxy, only the proxy's host is looked up here; it finds the request's own.
        const bool quaProxy = proxy.type() != QNetworkProxy::NoProxy;
        const std::string noi =
            quaProxy ? QUrl::toAce(proxy.hostName()).toStdString() : url_.host(QUrl::FullyEncoded).toStdString();
        const int cong = quaProxy ? proxy.port() : url_.port(url_.scheme().toLower() == u"https" ? 443 : 80);
        curl_slist* diaChi = nullptr;
        if (std::optional<KetQua> khongTim = timDiaChi(noi, cong, &diaChi)) return khongTim;
        CURL* e = chang_.taoCurl(phuong_, than_, dau_, proxy, &ds, loi, conMs);
        if (!e) {
            curl_slist_free_all(ds);
            curl_slist_free_all(diaChi);
            return thatBai(Loi::mang, QNetworkReply::ProtocolInvalidOperationError,
                           QStringLiteral("The request cannot be sent"));
        }
        curl_easy_setopt(e, CURLOPT_RESOLVE, diaChi);
        curl_multi_add_handle(m, e);
        const std::optional<KetQua> bien = doi(m);
        CURLcode ma = CURLE_OK;
        int conTin = 0;
        while (CURLMsg* tin = curl_multi_info_read(m, &conTin))
            if (tin->msg == CURLMSG_DONE && tin->easy_handle == e) ma = tin->data.result;
        curl_multi_remove_handle(m, e);
        curl_easy_cleanup(e);
        curl_slist_free_all(ds);
        curl_slist_free_all(diaChi);

        if (bien) return bien;
        if (chang_.dung() != Loi::khong) return thatBai(chang_.dung(), chang_.maRieng(), chang_.loiRieng());
        if (chang_.chuyenDen()) return std::nullopt;
        // curl's own limit on one line of a head, which it tells as running out of memory.
        if (ma == CURLE_OUT_OF_MEMORY && !chang_.dauXong())
            return thatBai(Loi::mang, QNetworkReply::ProtocolFailure,
                           QStringLiteral("The reply's head is larger than allowed"));
        if (ma != CURLE_OK)
            return thatBai(ma == CURLE_OPERATION_TIMEDOUT ? Loi::hetGio : Loi::mang, maQt(ma),
                           loi[0] ? QString::fromLocal8Bit(loi) : QString::fromLatin1(curl_easy_strerror(ma)));
        if (!chang_.tron())
            return thatBai(Loi::mang, QNetworkReply::ProtocolFailure, QStringLiteral("The compressed body ends short"));
        KetQua kq;
        if (chang_.ma() > 0) kq.http = chang_.ma();
        kq.than = chang_.layThan();
        return kq;
    }

    // The addresses of the host the hop connects to (`ten`, on port `cong`), found by the program's resolver within the
    // hop's deadlines and handed to curl, which then looks up no name itself (its own lookups
    // would hold the call past its deadline, and the quit with it); a numeric host needs none.
    // Why not, when they cannot be had.
    std::optional<KetQua> timDiaChi(const std::string& ten, int cong, curl_slist** ra) {
        in6_addr so{};
        if (inet_pton(AF_INET, ten.c_str(), &so) == 1 || inet_pton(AF_INET6, ten.c_str(), &so) == 1)
            return std::nullopt;
        const std::shared_ptr<NameResolver> traTen = LuongGoi::ca().traTen();
        if (!traTen || ten.empty())
            return thatBai(Loi::mang, QNetworkReply::HostNotFoundError,
                           QStringLiteral("Host names cannot be looked up"));
        const std::shared_ptr<NameResolver::Lookup> tra = traTen->start(ten);
        const QString may = QString::fromStdString(ten);
        if (std::optional<KetQua> khongCo = choTra(tra, &DungGoi::tra, QStringLiteral("the host ") + may))
            return khongCo;
        std::string dong = ten + ':' + std::to_string(cong) + ':';
        const std::vector<std::string> diaChi = tra->addresses();
        if (diaChi.empty())
            return thatBai(Loi::mang, QNetworkReply::HostNotFoundError,
                           QStringLiteral("Host ") + may + QStringLiteral(" not found"));
        for (size_t i = 0; i < diaChi.size(); ++i) {
            const bool v6 = diaChi[i].find(':') != std::string::npos;
            dong += (i ? "," : "") + (v6 ? '[' + diaChi[i] + ']' : diaChi[i]);
        }
        *ra = curl_slist_append(nullptr, dong.c_str());
        return std::nullopt;
    }

    // The system's proxy for the hop, found within the hop's deadlines (the system may fetch a
    // proxy script or ask the desktop, and take any time); straight to the host when the program
    // looks up no proxies. Why not, when it cannot be had.
    std::optional<KetQua> timProxy(QNetworkProxy* ra) {
        const std::shared_ptr<SystemProxy> traProxy = LuongGoi::ca().traProxy();
        if (!traProxy) return std::nullopt;
        const std::shared_ptr<SystemProxy::Lookup> tra = traProxy->start(url_);
        if (std::optional<KetQua> khongCo = choTra(tra, &DungGoi::traProxy, QStringLiteral("the system's proxy")))
            return khongCo;
        *ra = proxyCho(tra->proxies());
        return std::nullopt;
    }

    // Waits for lookup `tra` (of `gi`) within the hop's deadlines, where ending the call wakes it
    // through `cho`: none once its answer is in, else why the hop ends.
    template <class Tra> std::optional<KetQua> choTra(const std::shared_ptr<Tra>& tra,
                                                      std::shared_ptr<Tra> DungGoi::*cho, const QString& gi) {
        {
            const std::lock_guard k(dung_.khoa);
            dung_.*cho = tra;
        }
        const bool co = tra->waitUntil(std::min(hanCa_, hanDau_), [this] { return dung_.huy.load(); });
        {
            const std::lock_guard k(dung_.khoa);
            (dung_.*cho).reset();
        }
        if (co) return std::nullopt;
        if (dung_.huy)
            return thatBai(Loi::mang, QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
        return thatBai(Loi::hetGio, QNetworkReply::TimeoutError,
                       QStringLiteral("Looking up ") + gi + QStringLiteral(" took too long"));
    }

    // Runs the hop until curl is done with it, or until a bound this side keeps ends it: then why.
    std::optional<KetQua> doi(CURLM* m) {
        int conChay = 1;
        for (;;) {
            curl_multi_perform(m, &conChay);
            if (conChay == 0) return std::nullopt;
            const DongHo::time_point bay = DongHo::now();
            if (dung_.huy)
                return thatBai(Loi::mang, QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
            DongHo::time_point toi = hanCa_;
            if (!chang_.dauXong()) toi = std::min(toi, hanDau_);
            if (gh_.imLang.count() > 0) toi = std::min(toi, chang_.lanCuoi() + gh_.imLang);
            if (bay >= toi)
                return thatBai(Loi::hetGio, QNetworkReply::TimeoutError, QStringLiteral("Operation timed out"));
            const auto cho = std::chrono::duration_cast<std::chrono::milliseconds>(toi - bay).count() + 1;
            curl_multi_poll(m, nullptr, 0, int(std::min<qint64>(cho, nguMaxMs)), nullptr);
        }
    }

    // The next hop goes where the redirect leads; as browsers do, a 303, and a 301 or 302 after a
    // POST, fetch the new place with a GET.
    void chuyen() {
        const int maChuyen = chang_.ma();
        if ((maChuyen == 303 && phuong_ != "HEAD") || ((maChuyen == 301 || maChuyen == 302) && phuong_ == "POST")) {
            phuong_ = "GET";
            than_.reset();
            dau_.removeIf([](const auto& h) { return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
        }
        const QUrl den = *chang_.chuyenDen();
        // Credentials are for the origin they were given to, as browsers keep them.
        const auto goc = [](const QUrl& u) {
            const QString loai = u.scheme().toLower();
            return std::make_tuple(loai, u.host().toLower(), u.port(loai == u"https" ? 443 : 80));
        };
        if (goc(den) != goc(url_))
            dau_.removeIf([](const auto& h) {
                for (const char* ten : {"Authorization", "Cookie", "Proxy-Authorization"})
                    if (h.first.compare(ten, Qt::CaseInsensitive) == 0) return true;
                return false;
            });
        url_ = den;
    }

    const YeuCau& yc_;
    const GioiHan gh_;
    DungGoi& dung_;
    const DongHo::time_point batDau_;
    const DongHo::time_point hanCa_;
    const DongHo::time_point hanDau_;
    ChangGoi chang_;
    QUrl url_;
    QByteArray phuong_;
    std::optional<QByteArray> than_;
    QList<QPair<QByteArray, QByteArray>> dau_;
};

// The request on its own thread: its file, its curl multi handle, and a line in the log when it
// fails.
KetQua chay(const YeuCau& yc, GioiHan gh, DungGoi& dung) {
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
    KetQua kq = Chay(yc, gh, dung, yc.tep.isEmpty() ? nullptr : &f).chay(m);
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

// Runs the request on its thread and waits for its result without holding the calling thread.
QCoro::Task<KetQua> doi(QObject* chu, YeuCau yc, GioiHan gh) {
    auto d = std::make_shared<DungGoi>();
    QFuture<KetQua> f = LuongGoi::ca().chay(d, [d, yc = std::move(yc), gh] { return chay(yc, gh, *d); });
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
    // A request without a User-Agent of its own names one, as Qt's loader and the platform's
    // session do: some hosts (picture hosts among them) refuse a request without.
    if (!r.hasRawHeader("User-Agent")) yc.dau.append(qMakePair(QByteArray("User-Agent"), QByteArray("Mozilla/5.0")));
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

void datTraTen(std::shared_ptr<NameResolver> traTen) {
    LuongGoi::ca().datTraTen(std::move(traTen));
}

void datTraProxy(std::shared_ptr<SystemProxy> traProxy) {
    LuongGoi::ca().datTraProxy(std::move(traProxy));
}

bool dungHet() {
    return LuongGoi::ca().dungHet();
}

}  // namespace GoiMang
