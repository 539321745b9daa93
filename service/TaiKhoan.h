#pragma once
// The account model: sign-in with its browser pairing wait, taking over a token that the older
// agent wrote, the periodic account read with the avatar, sign-out and the profile switch.
#include "service/ThongTin.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MayChu;
class UrlOpener;

class TaiKhoan : public QObject {
    Q_OBJECT
public:
    using ThongTin = ::ThongTin;
    using Hang = ThongTin::Hang;
    using Level = ThongTin::Level;
    using ThongBao = ThongTin::ThongBao;
    using Boss = ThongTin::Boss;
    using SuKien = ThongTin::SuKien;
    using HoSo = ThongTin::HoSo;
    using GameHoSo = ThongTin::GameHoSo;

    // The assistant's answer: exactly one of `dap` and `loi` is present.
    struct TraLoiVessa {
        std::optional<QString> dap;
        std::optional<QString> loi;
        std::optional<qint64> conLai;
    };

    // Every request goes through `mayChu`, which must outlive the model; addresses are opened
    // through `moDiaChi` (none opens nothing). When the client learns that the service dropped
    // this computer, the model signs out locally as a rejected account read does.
    TaiKhoan(MayChu* mayChu, std::shared_ptr<UrlOpener> moDiaChi, QObject* parent = nullptr);
    ~TaiKhoan() override;

    MayChu* mayChu() const { return mayChu_; }

    // Published state.
    const std::optional<ThongTin>& moi() const { return moi_; }
    const QImage& anh() const { return anh_; }  // null while there is no avatar
    const std::optional<QString>& loi() const { return loi_; }
    bool dangCho() const { return dangCho_; }

    // Schedule state, read by the pages and the tests.
    qint64 giay() const { return giay_; }
    qint64 choTu() const { return choTu_; }
    qint64 docCuoi() const { return docCuoi_; }
    const QString& anhDaTai() const { return anhDaTai_; }
    // When the last account read began; the distant past before the first.
    const QDateTime& docLuc() const { return docLuc_; }
    // Milliseconds since the last account read began, on the steady clock, so setting the
    // computer's clock neither hastens nor holds back a page's re-read; -1 before the first.
    qint64 msTuLanDoc() const { return docDem_.isValid() ? docDem_.elapsed() : -1; }

    // The longest pairing wait, in ticks.
    qint64 choToiDaGiay = 900;

    // Called with the new snapshot after every successful read, and with none after every
    // local sign-out. The hub installs it.
    std::function<void(const std::optional<ThongTin>&)> doi;

    // One tick of the model; the hub's tick waits for it.
    QCoro::Task<void> nhip();
    // Reads the account now (nothing without a token).
    QCoro::Task<void> doc();
    QCoro::Task<void> dangNhap();
    QCoro::Task<void> dangXuat();
    // True exactly when the service accepted the change.
    QCoro::Task<bool> datHoSoCongKhai(bool congKhai);
    // `lichSu` holds the earlier exchanges (question, answer), oldest first; `pc` the readings.
    QCoro::Task<TraLoiVessa> hoiVessa(QString hoi, QList<QPair<QString, QString>> lichSu,
                                      std::optional<QJsonObject> pc);

    // The account page's Cancel of a pairing wait.
    void huyCho();

    // The member's public profile page.
    QString linkHoSo() const;

    // Opens an address in the default browser; a text that is not an address is ignored.
    void moWeb(const QString& diaChi);

    // Largest avatar body accepted: a photo of 2048² kept as PNG or lossless WebP fits. The body
    // counts in the decoder's bound (GiaiMaAnh::boNhoToiDa).
    static constexpr qint64 anhToiDaByte = 12 * 1024 * 1024;
    // The avatar is kept this many pixels across at most: the largest one drawn is 96 points,
    // and three pixels a point covers the densest screens.
    static constexpr int anhCanh = 288;
    // The longest the avatar fetch may hold up a read.
    int anhToiDaMs = 15000;

signals:
    void moiDoi();
    void anhDoi();
    void loiDoi();
    void dangChoDoi();

private:
    // The snapshot of an account reply, made fit to show; off the main thread.
    static std::optional<ThongTin> giaiThongTin(QJsonObject traLoi);
    void dangXuatTaiCho();
    // Everything the account showed goes: snapshot, avatar, pairing wait; the hub is told.
    void xoaTaiKhoan();
    QCoro::Task<void> taiAnh(QString diaChi);
    void datMoi(std::optional<ThongTin> moi);
    void datAnh(QImage anh);
    void datLoi(std::optional<QString> loi);
    void datDangCho(bool dangCho);

    MayChu* mayChu_;
    std::shared_ptr<UrlOpener> moDiaChi_;
    std::optional<ThongTin> moi_;
    QImage anh_;
    std::optional<QString> loi_;
    bool dangCho_ = false;
    qint64 giay_ = 0;
    qint64 choTu_ = -1;
    qint64 docCuoi_ = -100000;
    QString anhDaTai_;
    QDateTime docLuc_ = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);  // the distant past
    QElapsedTimer docDem_;
};
