// The hub's hardware inventory: read on a worker, summed up in one line, uploaded to the service.
#include "app/Khay.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "measure/PhanCung.h"
#include "platform/HardwareReport.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"

#include <QFuture>
#include <QJsonArray>
#include <QPointer>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

// Carries the hardware list from the reading to the service: docCauHinh fills cauHinh_ and its
// summary line, and guiCauHinh sends that stored list, so it does nothing until a reading has been
// published. The summary and the upload's outcome share cauHinhTt_, so the later text replaces the
// earlier. Each coroutine checks the hub with conSong after its wait, before it touches a member
// again.
QString Khay::tomTatCauHinh(const QList<MonCauHinh>& mon) {
    if (mon.isEmpty()) return QStringLiteral("—");
    QStringList phan;
    for (const MonCauHinh& m : mon)
        phan.append(m.hang.isEmpty() || m.model.startsWith(m.hang) ? m.model : m.hang + QLatin1Char(' ') + m.model);
    return phan.join(QStringLiteral(" · "));
}

QCoro::Task<void> Khay::docCauHinh() {
    const QPointer<Khay> self(this);
    const std::shared_ptr<HardwareReport> bao = pt_.phanCung;
    if (!bao) co_return;
    QFuture<PhanCung::KetQua> viec = QtConcurrent::run([bao]() -> PhanCung::KetQua {
        try {
            return PhanCung::doc(*bao);
        } catch (...) {
            // A read that throws is still published, as an empty list with "—" for its summary.
            return {};
        }
    });
    PhanCung::KetQua kq = co_await viec;
    if (!conSong(self)) co_return;
    dat(cauHinh_, std::optional<CauHinhMay>(CauHinhMay{kq.laptop, kq.mon}), &Khay::cauHinhDoi);
    dat(cauHinhTt_, tomTatCauHinh(kq.mon), &Khay::cauHinhTtDoi);
}

QCoro::Task<void> Khay::guiCauHinh() {
    if (!cauHinh_) co_return;
    const QPointer<Khay> self(this);
    QJsonArray mon;
    for (const MonCauHinh& m : cauHinh_->mon) mon.append(m.json());
    const int soMon = co_await mayChu_->guiCauHinh(cauHinh_->laptop, mon);
    if (!conSong(self)) co_return;
    // A negative count is a failed upload: the page is not opened, and cauHinh_ stays for another
    // try.
    if (soMon < 0) {
        dat(cauHinhTt_,
            NgonNgu::chon(QStringLiteral("Không gửi được cấu hình, thử lại sau."),
                          QStringLiteral("Couldn't send the hardware list, try again later.")),
            &Khay::cauHinhTtDoi);
        co_return;
    }
    dat(cauHinhTt_, Chu::cauHinhDaGui(soMon), &Khay::cauHinhTtDoi);
    taiKhoan_->moWeb(mayChu_->goc() + QStringLiteral("/tai-khoan?muc=rigset&tuPc=1"));
}
