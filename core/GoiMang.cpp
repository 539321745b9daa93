#include "core/GoiMang.h"

#include "core/ChoToiDa.h"
#include "core/NhatKy.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace GoiMang {

namespace {

// How much Qt may hold for the reply before it waits for the body to be read: a thread that is
// busy for a while then finds at most this much waiting, whatever the host sends meanwhile.
constexpr qint64 boDem = 256 * 1024;

// The reply goes when the request is over, unless its manager took it along already.
struct GiuTraLoi {
    QPointer<QNetworkReply> r;
    ~GiuTraLoi() {
        if (r) r->deleteLater();
    }
};

// What happens to one reply while it runs; all of it on the thread that sent it.
struct Chay {
    QPointer<QNetworkReply> r;
    qint64 toiDa = 0;
    QByteArray than;
    qint64 tong = 0;
    KetQua::Loi dung = KetQua::Loi::khong;

    void ngung(KetQua::Loi vi) {
        if (dung != KetQua::Loi::khong || !r) return;
        dung = vi;
        if (!r->isFinished()) r->abort();
    }
    // The deadline counts only while the reply runs.
    void het() {
        if (r && !r->isFinished()) ngung(KetQua::Loi::hetGio);
    }
    void doc() {
        if (dung != KetQua::Loi::khong || !r) return;
        // A body announced larger than the cap goes before a byte of it is read.
        const QVariant dai = r->header(QNetworkRequest::ContentLengthHeader);
        if (dai.isValid() && dai.toLongLong() > toiDa) return ngung(KetQua::Loi::quaLon);
        while (r->bytesAvailable() > 0) {
            const QByteArray phan = r->read(std::min<qint64>(r->bytesAvailable(), toiDa - tong + 1));
            if (phan.isEmpty()) return;
            tong += phan.size();
            if (tong > toiDa) return ngung(KetQua::Loi::quaLon);
            than += phan;
        }
    }
};

}  // namespace

QCoro::Task<KetQua> goi(QNetworkAccessManager* nam, QNetworkRequest yeuCau, QByteArray phuong,
                        std::optional<QByteArray> than, GioiHan gioiHan) {
    KetQua kq;
    const QDeadlineTimer han(gioiHan.han);
    QNetworkReply* r = than ? nam->sendCustomRequest(yeuCau, phuong, *than) : nam->sendCustomRequest(yeuCau, phuong);
    const GiuTraLoi giu{r};
    r->setReadBufferSize(std::min(boDem, gioiHan.toiDaByte + 1));

    auto chay = std::make_shared<Chay>();
    chay->r = r;
    chay->toiDa = gioiHan.toiDaByte;
    // The gate opens when the reply finishes or goes; the deadline ends the reply, which then
    // finishes. The gate's own deadline is a second late, for a reply that does not finish
    // when told to.
    ChoMotLan cong(QDeadlineTimer(gioiHan.han + std::chrono::seconds(1)));
    ChoMotLan* c = &cong;
    QObject::connect(r, &QIODevice::readyRead, cong.canh(), [chay] { chay->doc(); });
    QObject::connect(r, &QNetworkReply::finished, cong.canh(), [c] { c->mo(); });
    QObject::connect(r, &QObject::destroyed, cong.canh(), [c] { c->mo(); });
    auto* hen = new QTimer(cong.canh());
    hen->setSingleShot(true);
    QObject::connect(hen, &QTimer::timeout, cong.canh(), [chay] { chay->het(); });
    hen->start(int(std::max<qint64>(0, han.remainingTime())));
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
    chay->doc();
    kq.maLoi = r->error();
    kq.moTa = r->errorString();
    if (chay->dung != KetQua::Loi::khong) {
        kq.loi = chay->dung;
        qCInfo(nhatKyCore) << "Request to" << may
                           << (kq.loi == KetQua::Loi::hetGio ? "ran past its deadline" : "brought more than its cap");
        co_return kq;
    }
    // A connection that fails after the head came still brought no whole reply. A redirect left
    // unfollowed is the exception: that reply is complete.
    const bool dut = kq.maLoi != QNetworkReply::NoError && kq.maLoi < QNetworkReply::ContentAccessDenied &&
                     kq.maLoi != QNetworkReply::InsecureRedirectError;
    if (dut) {
        kq.loi = KetQua::Loi::mang;
        qCDebug(nhatKyCore) << "Request to" << may << "failed, error" << kq.maLoi;  // its text may hold the whole URL
        co_return kq;
    }
    const QVariant ma = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (ma.isValid()) kq.http = ma.toInt();
    kq.than = std::move(chay->than);
    co_return kq;
}

}  // namespace GoiMang
