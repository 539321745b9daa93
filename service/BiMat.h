#pragma once
// The device secret: a random value made the first time it is needed and kept for good in the
// user's secret store (or, when the store refuses it, in a private file), sent only with the
// pairing request. It is never shown or logged.
#include "platform/SecretStore.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class BiMat : public QObject {
    Q_OBJECT
public:
    static constexpr const char* dichVu = "app.velmora.quorvel-mac";
    static constexpr const char* taiKhoan = "bi-mat-thiet-bi";
    static constexpr const char* nhan = "Quorvel — mã bí mật thiết bị";

    // `hanKho` bounds each call into the store, so a store that never answers cannot hold up pairing.
    BiMat(std::shared_ptr<SecretStore> kho, QString fileDuPhong,
          std::chrono::milliseconds hanKho = std::chrono::seconds(20), QObject* parent = nullptr);
    ~BiMat() override;

    // "bi-mat.txt" in the program's folder.
    static QString fileMacDinh();

    // The device secret, fixed for this object once known. Empty only when the store holds an item
    // it cannot open now (locked, refused, no answer in time) and the fallback file has no valid
    // secret: a new secret then would replace the one the service knows, so none is made.
    QCoro::Task<QString> lay();

    // At least 32 and at most 128 ASCII characters, none of them white space.
    static bool hopLe(const QString& s);
    // 32 bytes from the system's cryptographic random source, as 64 lowercase hexadecimal digits.
    static QString sinh();

    QString fileDuPhong() const { return file_; }

signals:
    void layXong();

private:
    QCoro::Task<QString> layMotLan();
    std::shared_ptr<SecretStore> kho_;
    QString file_;
    std::chrono::milliseconds han_;
    QString nho_;
    bool dangLay_ = false;
    QFuture<SecretStore::Read> docDangChay_;
};
