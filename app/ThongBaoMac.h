#pragma once
// The program's system notifications: whether they may be shown, posting the account's
// banners, and opening the address a clicked banner carries.
#include "platform/SystemNotifications.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class UrlOpener;

class ThongBaoMac : public QObject {
    Q_OBJECT
public:
    // Clicked banners and the settings page are opened through `moDiaChi` (none opens nothing).
    ThongBaoMac(std::unique_ptr<SystemNotifications> heThong, std::shared_ptr<UrlOpener> moDiaChi,
                QObject* parent = nullptr);
    ~ThongBaoMac() override;

    // Nothing until the first answer; then whether notifications can be shown.
    const std::optional<bool>& daCho() const { return daCho_; }

    // Asks once, at start; the answer arrives later through daChoDoi.
    void chuanBi();
    // Reads the state again.
    QCoro::Task<void> kiemLai();
    // The system's notification settings.
    void moCaiDat();

    // Posts a banner titled "Velmora" whose click opens `link`. A banner posted again with the
    // same `ma` takes that identifier's new address.
    void gui(const QString& ma, const QString& noiDung, const QString& link);

signals:
    void daChoDoi();

private:
    QCoro::Task<void> hoi();
    void bam(const QString& ma);
    void datDaCho(bool v);

    void mo(const QString& diaChi);

    std::unique_ptr<SystemNotifications> heThong_;
    std::shared_ptr<UrlOpener> moDiaChi_;
    std::optional<bool> daCho_;
    QHash<QString, QString> link_;
    QStringList thuTu_;  // oldest first, so the table stays small
};
