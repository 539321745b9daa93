/*
 * Asks the notification service whether it is available, posts banners, and remembers each
 * banner's link by identifier so that a later click can open it. Clicks come back through the
 * activated signal to bam(), which looks the link up.
 */
#include "app/ThongBaoMac.h"

#include "app/NhatKy.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "platform/UrlOpener.h"

#include <QPointer>

namespace {

constexpr qsizetype toiDaNho = 100;
// The longest body handed to the desktop's notification service, in characters.
constexpr qsizetype toiDaNoiDung = 1000;

}  // namespace

// heThong must not be null, as it is used unchecked; moDiaChi may be.
ThongBaoMac::ThongBaoMac(std::unique_ptr<SystemNotifications> heThong, std::shared_ptr<UrlOpener> moDiaChi,
                         QObject* parent)
    : QObject(parent), heThong_(std::move(heThong)), moDiaChi_(std::move(moDiaChi)) {
    connect(heThong_.get(), &SystemNotifications::activated, this, &ThongBaoMac::bam);
}

ThongBaoMac::~ThongBaoMac() = default;

void ThongBaoMac::datDaCho(bool v) {
    // The signal follows every answer, even an unchanged one.
    daCho_ = v;
    emit daChoDoi();
}

void ThongBaoMac::chuanBi() {
    hoi();
}

QCoro::Task<void> ThongBaoMac::hoi() {
    QPointer<ThongBaoMac> self(this);
    const bool co = co_await heThong_->available();
    if (!co) qCInfo(nhatKyApp) << "Notifications: no notification service";
    // The object may be destroyed during the wait, so members are touched only after this check.
    if (self) datDaCho(co);
}

QCoro::Task<void> ThongBaoMac::kiemLai() {
    co_await hoi();
}

void ThongBaoMac::mo(const QString& diaChi) {
    if (moDiaChi_) moDiaChi_->openText(diaChi);
}

void ThongBaoMac::moCaiDat() {
    mo(QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension"));
}

void ThongBaoMac::gui(const QString& ma, const QString& noiDung, const QString& link) {
    // A repeated identifier keeps its old place in the order. The 101st distinct one pushes out
    // the oldest, whose click then opens nothing.
    if (!link_.contains(ma)) thuTu_.append(ma);
    link_.insert(ma, link);
    while (thuTu_.size() > toiDaNho) link_.remove(thuTu_.takeFirst());
    heThong_->post({ma, QStringLiteral("Velmora"), Chu::catKyTu(noiDung, toiDaNoiDung),
                    NgonNgu::chon(QStringLiteral("Mở"), QStringLiteral("Open"))});
}

void ThongBaoMac::bam(const QString& ma) {
    const auto it = link_.constFind(ma);
    if (it != link_.constEnd()) mo(it.value());
}
