#pragma once
// The hops of one request (the request itself, then each redirect it follows), run by curl on the
// request's thread: each hop's head and body as curl hands them, checked against the request's
// caps as they come, and the curl handle that runs the hop.
#include "core/GoiMang.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QString>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>

class QFile;

namespace GoiMang {

class GiaiMaThan;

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

// The proxy a hop takes of the system's proxies for its address (`heThong`, in their order): the
// first one curl can speak; NoProxy: straight to the host.
QNetworkProxy proxyCho(const QList<QNetworkProxy>& heThong);

class ChangGoi {
public:
    using DongHo = std::chrono::steady_clock;
    using Loi = KetQua::Loi;

    ChangGoi(const YeuCau& yc, qint64 toiDa, QFile* tep);
    ~ChangGoi();
    ChangGoi(const ChangGoi&) = delete;
    ChangGoi& operator=(const ChangGoi&) = delete;

    // A hop starts: the head and the body begin again.
    void batDau(const QUrl& url, bool dauRong);
    // curl's handle for the hop, through `proxy`, its failure text written to `loi`; none when the
    // request's headers cannot be sent.
    CURL* taoCurl(const QByteArray& phuong, const std::optional<QByteArray>& than,
                  const QList<QPair<QByteArray, QByteArray>>& dau, const QNetworkProxy& proxy, curl_slist** ds,
                  char* loi, long ketNoiMs);

    // A line of a head (curl hands the status line, each header and the blank line that ends
    // it); false ends the hop.
    bool dong(const char* p, size_t n);
    // A piece of the body as it came on the wire; false ends the hop.
    bool than(const char* p, size_t n);
    void ngung(Loi vi, QNetworkReply::NetworkError ma, QString moTa);

    Loi dung() const { return dung_; }
    QNetworkReply::NetworkError maRieng() const { return maRieng_; }
    const QString& loiRieng() const { return loiRieng_; }
    // The reply's own head has come whole (a redirect's does not count).
    bool dauXong() const { return dauXong_; }
    DongHo::time_point lanCuoi() const { return lanCuoi_; }
    const std::optional<QUrl>& chuyenDen() const { return chuyenDen_; }
    int ma() const { return ma_; }
    bool tron() const;
    QByteArray layThan() { return std::move(than_); }

private:
    bool hetDau();
    std::optional<QUrl> nenTheo() const;
    bool nhan(const char* p, qint64 n);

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
    std::unique_ptr<GiaiMaThan> giaiMa_;
    QByteArray than_;
    qint64 tong_ = 0;
    DongHo::time_point lanCuoi_;
    Loi dung_ = Loi::khong;
    QNetworkReply::NetworkError maRieng_ = QNetworkReply::NoError;
    QString loiRieng_;
};

}  // namespace GoiMang
