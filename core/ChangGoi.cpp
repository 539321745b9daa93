#include "core/ChangGoi.h"

#include "core/GiaiMaThan.h"
#include "core/LuongGoi.h"

#include <QFile>

#include <algorithm>

namespace GoiMang {

namespace {

size_t nhanDau(char* p, size_t, size_t n, void* chang) {
    return static_cast<ChangGoi*>(chang)->dong(p, n) ? n : 0;
}

size_t nhanThan(char* p, size_t, size_t n, void* chang) {
    return static_cast<ChangGoi*>(chang)->than(p, n) ? n : 0;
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

// The hop through `proxy`: a request in absolute form through an HTTP proxy, a tunnel (CONNECT)
// for https, a SOCKS5 proxy that looks the host up itself.
void quaProxy(CURL* e, const QNetworkProxy& proxy) {
    if (proxy.type() == QNetworkProxy::NoProxy) {
        // Only the system's proxy as Qt reads it, never curl's own reading of the environment.
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        return;
    }
    const QByteArray may = QUrl::toAce(proxy.hostName());
    const QByteArray noi = (proxy.type() == QNetworkProxy::Socks5Proxy ? "socks5h://" : "http://") +
                           (may.contains(':') ? '[' + may + ']' : may) + ':' + QByteArray::number(proxy.port());
    curl_easy_setopt(e, CURLOPT_PROXY, noi.constData());
    if (!proxy.user().isEmpty()) {
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxy.user().toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy.password().toUtf8().constData());
        // Sent with the request: a proxy's challenge would come as a head of its own.
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    }
    // The proxy's answer to a CONNECT is not the reply's head, and the request's own headers (a
    // token among them) go only to the host, never into the CONNECT.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));
}

}  // namespace

QNetworkProxy proxyCho(const QList<QNetworkProxy>& heThong) {
    for (const QNetworkProxy& p : heThong) {
        if ((p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::Socks5Proxy) && !p.hostName().isEmpty())
            return p;
        if (p.type() == QNetworkProxy::NoProxy || p.type() == QNetworkProxy::DefaultProxy) break;
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

ChangGoi::ChangGoi(const YeuCau& yc, qint64 toiDa, QFile* tep) : yc_(yc), toiDa_(toiDa), tep_(tep) {}

ChangGoi::~ChangGoi() = default;

void ChangGoi::batDau(const QUrl& url, bool dauRong) {
    url_ = url;
    dauRong_ = dauRong;
    ma_ = 0;
    dauXong_ = false;
    chuyenDen_.reset();
    giaiMa_.reset();
    than_.clear();
    tong_ = 0;
    lanCuoi_ = DongHo::now();
}

CURL* ChangGoi::taoCurl(const QByteArray& phuong, const std::optional<QByteArray>& than,
                        const QList<QPair<QByteArray, QByteArray>>& dau, const QNetworkProxy& proxy, curl_slist** ds,
                        char* loi, long ketNoiMs) {
    if (!dauCurl(dau, ds)) return nullptr;
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    curl_easy_setopt(e, CURLOPT_URL, url_.toEncoded().constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    quaProxy(e, proxy);
    // The program's one cookie store, kept in memory for the process (no file is read or written).
    curl_easy_setopt(e, CURLOPT_SHARE, LuongGoi::ca().chung());
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    // Redirects are followed here, where the request's policy and the bounds apply to them.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // The body is unpacked here, under the cap, or taken as it comes.
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, *ds);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, nhanDau);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, nhanThan);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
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

bool ChangGoi::dong(const char* p, size_t n) {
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
        // Several lines of it are one list, applied in their order.
        if (ten == "content-encoding") maHoa_ += (maHoa_.isEmpty() ? "" : ", ") + giaTri;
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

bool ChangGoi::than(const char* p, size_t n) {
    lanCuoi_ = DongHo::now();
    if (dung_ != Loi::khong) return false;
    if (!giaiMa_) return nhan(p, qint64(n));
    const bool lanh = giaiMa_->giai(
        p, qint64(n), [this] { return toiDa_ - tong_ + 1; }, [this](const char* q, qint64 m) { return nhan(q, m); });
    if (dung_ != Loi::khong) return false;
    if (lanh) return true;
    ngung(Loi::mang, QNetworkReply::ProtocolFailure, QStringLiteral("The compressed body is corrupt"));
    return false;
}

void ChangGoi::ngung(Loi vi, QNetworkReply::NetworkError ma, QString moTa) {
    if (dung_ != Loi::khong) return;
    dung_ = vi;
    maRieng_ = ma;
    loiRieng_ = std::move(moTa);
}

bool ChangGoi::tron() const {
    return !giaiMa_ || giaiMa_->tron();
}

// The end of a head. An interim one (1xx) is followed by the reply's own; a redirect the policy
// allows ends the hop before its body.
bool ChangGoi::hetDau() {
    // Nor do the trailers of a chunked body change what the head said.
    if (ma_ < 200 || dauXong_) return true;
    if ((ma_ == 301 || ma_ == 302 || ma_ == 303 || ma_ == 307 || ma_ == 308) && !viTri_.isEmpty()) {
        chuyenDen_ = nenTheo();
        if (chuyenDen_) return false;
    }
    dauXong_ = true;
    const bool coThan = !dauRong_ && ma_ != 204 && ma_ != 304;
    // A body in an encoding the request did not offer (or packed twice) cannot be read as it is
    // meant: it is a corrupt body, not a whole reply.
    if (yc_.giaiMa && coThan && !maHoa_.isEmpty() && maHoa_.trimmed().toLower() != "identity") {
        giaiMa_ = std::make_unique<GiaiMaThan>();
        if (!giaiMa_->bat(maHoa_)) {
            giaiMa_.reset();
            ngung(Loi::mang, QNetworkReply::ProtocolFailure,
                  QStringLiteral("The reply's body is in an encoding that was not asked for"));
            return false;
        }
    }
    // A body announced larger than the cap goes before a byte of it is read.
    if (!giaiMa_ && coThan && doDai_ > toiDa_) {
        ngung(Loi::quaLon, QNetworkReply::UnknownContentError, QStringLiteral("The reply is larger than allowed"));
        return false;
    }
    // The body stated, within the cap, taken in one block: grown as it comes, it would be copied
    // on the way and hold up to twice its size at the peak.
    if (!tep_ && !giaiMa_ && coThan && doDai_ > 0) than_.reserve(doDai_);
    return true;
}

// Where the redirect leads, when the request's policy lets it go there.
std::optional<QUrl> ChangGoi::nenTheo() const {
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
bool ChangGoi::nhan(const char* p, qint64 n) {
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

}  // namespace GoiMang
