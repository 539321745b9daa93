#pragma once
// Reading temperatures from a System Management Controller through one injected transport.
#include "platform/SmcTransport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// One open controller. Not thread-safe: one user at a time.
class SMC {
public:
    // Key information: the value's data type ("sp78", "flt ", ...) and size in bytes.
    struct Ban {
        QString type;
        std::uint32_t size = 0;
    };

    // Nothing when the controller could not be opened (no transport).
    static std::unique_ptr<SMC> mo(std::unique_ptr<SmcTransport> ketNoi);

    // Key information, cached after the first successful look-up.
    std::optional<Ban> thongTin(const QString& khoa);
    // The key's value decoded by its type; nothing for a failed call or an unknown type.
    std::optional<double> doc(const QString& khoa);
    // Whether the key is there with a type and size this reader decodes, whatever it reads now.
    bool docDuoc(const QString& khoa);
    // Every key the controller enumerates, in index order.
    QStringList tatCaKhoa();

    // Four characters to a key code, the first in the top byte; longer texts keep the last four bytes.
    static std::uint32_t maKhoa(const QString& khoa);
    // A key or type code back to text; empty when a byte is not ASCII.
    static QString chuoiKhoa(std::uint32_t ma);
    // Decodes a value's bytes by type text; nothing for an unknown type or too few bytes.
    static std::optional<double> giaiMa(const QString& kieu, const std::uint8_t* byte, std::size_t co);

private:
    explicit SMC(std::unique_ptr<SmcTransport> ketNoi);
    std::optional<smcrecord::Record> goi(const smcrecord::Record& yeuCau);

    std::unique_ptr<SmcTransport> ketNoi_;
    QHash<QString, Ban> kieuKhoa_;
};

// The CPU and GPU temperature keys that answered plausibly when it was built, or could not be read
// then at all (a sensor asleep reads once it wakes).
class NhietSMC {
public:
    // A null transport means no controller: both lists stay empty.
    explicit NhietSMC(std::unique_ptr<SmcTransport> ketNoi);

    bool coSmc() const { return smc_ != nullptr; }
    const QStringList& khoaCpu() const { return cpu_; }
    const QStringList& khoaGpu() const { return gpu_; }

    // The highest plausible temperature of the keys, °C with one decimal.
    std::optional<double> max(const QStringList& khoa);

private:
    std::unique_ptr<SMC> smc_;
    QStringList cpu_;
    QStringList gpu_;
};
