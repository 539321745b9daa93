#pragma once
// The one client of the Velmora service: the computer's identity towards it, the account token and
// the token file shared with the older agent, the pairing code, the link's status line and the
// report state. Every JSON request to the service goes through goiJson.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BiMat;
class MachineIdentity;
class NetworkAddresses;
struct SoDo;

class MayChu : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString token READ token NOTIFY tokenDoi)
    Q_PROPERTY(QString maGhep READ maGhep NOTIFY maGhepDoi)
    Q_PROPERTY(QDateTime maHetLuc READ maHetLuc NOTIFY maHetLucDoi)
    Q_PROPERTY(QString trangThai READ trangThai NOTIFY trangThaiDoi)
    Q_PROPERTY(QDateTime guiLuc READ guiLuc NOTIFY guiLucDoi)
    Q_PROPERTY(int baoGiay READ baoGiay NOTIFY baoGiayDoi)
    Q_PROPERTY(bool loiMang READ loiMang NOTIFY loiMangDoi)
    Q_PROPERTY(bool biMatSai READ biMatSai NOTIFY biMatSaiDoi)

public:
    // The result of one request: the HTTP status (0 for a reply that is not HTTP, -1 when no reply
    // came or no request could be made) and the reply's JSON object (empty when the body is not an
    // object; exactly {"error": description} when the status is -1).
    struct KetQua {
        int ma = -1;
        QJsonObject traLoi;
    };

    static constexpr int congWeb = 3696;

    // Built on the computer's identity, its network addresses and the device secret (the entry point
    // hands in the Linux implementations). Reads the token file at once.
    MayChu(std::shared_ptr<const MachineIdentity> may, std::shared_ptr<const NetworkAddresses> mang,
           std::shared_ptr<BiMat> biMat, QObject* parent = nullptr);
    ~MayChu() override;

    // The base address found when the client was built, kept for its whole life.
    QString goc() const { return goc_; }
    // 12 lowercase hexadecimal characters, the same on every launch.
    QString chip() const { return chip_; }
    // "Mac " and the computer's name, sent to the service and shown by the windows.
    QString tenMay() const { return tenMay_; }
    QString fileToken() const { return fileToken_; }

    // Empty while the computer is not linked.
    QString token() const { return token_; }
    bool coToken() const { return !token_.isEmpty(); }
    QString maGhep() const { return maGhep_; }
    QDateTime maHetLuc() const { return maHetLuc_; }
    QString trangThai() const { return trangThai_; }
    // Invalid until the service first accepts a report.
    QDateTime guiLuc() const { return guiLuc_; }
    int baoGiay() const { return baoGiay_; }
    bool loiMang() const { return loiMang_; }
    bool biMatSai() const { return biMatSai_; }

    // One request to `goc` + `duong`. A body makes it a POST unless a method is given; a token is
    // sent as a bearer token. Never throws.
    QCoro::Task<KetQua> goiJson(QString duong, std::optional<QJsonObject> body = std::nullopt,
                                std::optional<QString> token = std::nullopt,
                                std::optional<QString> phuongThuc = std::nullopt);

    // Reads the token file and adopts its token when it is usable and new.
    void napLaiToken();
    // Forgets the link: token, pairing code and token file.
    void goGhep();

    // The service's devices page.
    QString trangThietBi() const;
    // The devices page with the pairing code when there is a six-character one.
    QString linkGhep() const;
    // An address from the service made absolute.
    QString linkDu(const QString& link) const;

    // The computer's IPv4 address on the home network, or empty: an address in 192.168., 10. or 172.
    // of an interface that is up and not a loopback; a wired or wireless card comes before a tunnel,
    // bridge or container interface, and the default route's interface before the others.
    QString lanIp() const;
    static QString lanIp(const NetworkAddresses& mang);
    // lanIp() as a reader that holds the addresses rather than the client: the system is asked
    // through files and sockets, so it runs on a worker, and may outlive the client.
    std::function<QString()> docLanIp() const;

    // How long a whole request may take before it fails (15 s).
    void datThoiHan(std::chrono::milliseconds han) { thoiHan_ = han; }
    // The largest reply body taken; a larger one fails the request.
    static constexpr qint64 toiDaByte = 4 * 1024 * 1024;

    // The pairing request; true exactly when this call linked the computer.
    QCoro::Task<bool> xinMa();
    // The stats report, telling the port the local display server listens on; true exactly when
    // the service accepted it (status 200), so that the caller can keep what the report was to
    // carry when it failed. A rejected token unlinks and fires biGo.
    QCoro::Task<bool> bao(SoDo soDo, std::optional<QJsonObject> game = std::nullopt,
                          std::optional<QJsonObject> canhBao = std::nullopt, int cong = congWeb);
    // The hardware upload: `mon` holds one object per item ("loai", "hang", "model", "ghiChu").
    // Returns how many items the service stored, or -1 when nothing was stored.
    QCoro::Task<int> guiCauHinh(bool laptop, QJsonArray mon);

    // The identifier derived from a machine identifier, else from the computer's name, else "mac".
    static QString tinhChip(const QByteArray& maMay, const QString& tenMay);

    // What a request that got no reply from the service is called, in the status line and in the
    // account model's errors.
    static QString khongNoiDuoc();

signals:
    void tokenDoi();
    void maGhepDoi();
    void maHetLucDoi();
    void trangThaiDoi();
    void guiLucDoi();
    void baoGiayDoi();
    void loiMangDoi();
    void biMatSaiDoi();
    // A stats report learnt that the service no longer knows this computer (the owner removed it
    // on the website); the link is already forgotten when this fires.
    void biGo();

private:
    void datToken(const QString& v);
    void datMaGhep(const QString& v);
    void datMaHetLuc(const QDateTime& v);
    void datTrangThai(const QString& v);
    void datGuiLuc(const QDateTime& v);
    void datBaoGiay(int v);
    void datLoiMang(bool v);
    void datBiMatSai(bool v);
    void ghiFileToken(const QString& t) const;

    std::shared_ptr<const MachineIdentity> may_;
    std::shared_ptr<const NetworkAddresses> mang_;
    std::shared_ptr<BiMat> biMat_;
    std::chrono::milliseconds thoiHan_ = std::chrono::seconds(15);

    QString goc_;
    QString chip_;
    QString tenMay_;
    QString fileToken_;
    QString token_;
    QString maGhep_;
    QDateTime maHetLuc_;
    QString trangThai_;
    QDateTime guiLuc_;
    int baoGiay_ = 120;
    bool loiMang_ = false;
    bool biMatSai_ = false;
};
