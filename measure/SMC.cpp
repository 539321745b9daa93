/*
 * Reads sensor values from a controller by exchanging fixed-size records over a transport. A read
 * takes two steps: thongTin() learns the type and size of a key, then doc() requests the value and
 * giaiMa() turns its bytes into a number. NhietSMC lists the keys once at construction and keeps
 * the usable temperature ones in two groups; max() later reads a group afresh and picks the
 * highest plausible value.
 */
#include "measure/SMC.h"

#include "core/Luat.h"
#include "measure/NhatKy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Values outside this range are sensors that are absent, idle or broken.
bool hopLy(double v) {
    // Both bounds are exclusive, and a NaN fails the comparisons, so it is rejected as well.
    return v > 5 && v < 120;
}

std::uint32_t be16(const std::uint8_t* b) {
    return (std::uint32_t(b[0]) << 8) | b[1];
}

}  // namespace

std::unique_ptr<SMC> SMC::mo(std::unique_ptr<SmcTransport> ketNoi) {
    if (!ketNoi) return nullptr;
    return std::unique_ptr<SMC>(new SMC(std::move(ketNoi)));
}

SMC::SMC(std::unique_ptr<SmcTransport> ketNoi) : ketNoi_(std::move(ketNoi)) {}

std::optional<smcrecord::Record> SMC::goi(const smcrecord::Record& yeuCau) {
    auto traLoi = ketNoi_->call(yeuCau);
    // A call counts as failed without a reply or with a non-zero result byte; callers see both as
    // no value.
    if (!traLoi || (*traLoi)[smcrecord::result] != 0) return std::nullopt;
    return traLoi;
}

std::optional<SMC::Ban> SMC::thongTin(const QString& khoa) {
    // Only successful answers are cached, so a key that failed is asked about again next time. A
    // cached type and size are taken as fixed for the life of the object.
    if (auto it = kieuKhoa_.constFind(khoa); it != kieuKhoa_.constEnd()) return *it;
    smcrecord::Record yc{};
    smcrecord::putU32(yc, smcrecord::key, maKhoa(khoa));
    yc[smcrecord::command] = smcrecord::cmdKeyInfo;
    auto traLoi = goi(yc);
    if (!traLoi) return std::nullopt;
    Ban ban{chuoiKhoa(smcrecord::getU32(*traLoi, smcrecord::dataType)),
            smcrecord::getU32(*traLoi, smcrecord::dataSize)};
    kieuKhoa_.insert(khoa, ban);
    return ban;
}

std::optional<double> SMC::doc(const QString& khoa) {
    auto ban = thongTin(khoa);
    // Bounds the size by the record's value area, so giaiMa() cannot read past the reply.
    if (!ban || ban->size < 1 || ban->size > smcrecord::bytesSize) return std::nullopt;
    smcrecord::Record yc{};
    smcrecord::putU32(yc, smcrecord::key, maKhoa(khoa));
    smcrecord::putU32(yc, smcrecord::dataSize, ban->size);
    yc[smcrecord::command] = smcrecord::cmdReadValue;
    auto traLoi = goi(yc);
    if (!traLoi) return std::nullopt;
    return giaiMa(ban->type, traLoi->data() + smcrecord::bytes, ban->size);
}

bool SMC::docDuoc(const QString& khoa) {
    auto ban = thongTin(khoa);
    if (!ban || ban->size < 1 || ban->size > smcrecord::bytesSize) return false;
    // Decoding zeros tests whether type and size are supported without asking for a value. The
    // constructor of NhietSMC uses it to tell a silent sensor from an undecodable key.
    const std::uint8_t khong[smcrecord::bytesSize] = {};
    return giaiMa(ban->type, khong, ban->size).has_value();
}

QStringList SMC::tatCaKhoa() {
    QStringList dsKhoa;
    auto dem = doc(QStringLiteral("#KEY"));
    if (!dem || !std::isfinite(*dem)) return dsKhoa;
    const double n = std::trunc(*dem);
    if (n < 0) return dsKhoa;
    // The index field holds 32 bits, so the cap makes 4294967295 the last index and the cast below
    // loses nothing.
    const std::uint64_t het = std::min<double>(n, 4294967296.0);
    for (std::uint64_t i = 0; i < het; ++i) {
        smcrecord::Record yc{};
        yc[smcrecord::command] = smcrecord::cmdKeyAtIndex;
        smcrecord::putU32(yc, smcrecord::index, static_cast<std::uint32_t>(i));
        // An index that fails is skipped, so the list can be shorter than the count.
        if (auto traLoi = goi(yc)) dsKhoa.append(chuoiKhoa(smcrecord::getU32(*traLoi, smcrecord::key)));
    }
    return dsKhoa;
}

std::uint32_t SMC::maKhoa(const QString& khoa) {
    std::uint32_t ma = 0;
    // Packs the characters with the first in the top byte: "TC0P" becomes 0x54433050. Four bytes
    // fit; with more, the earliest are shifted out.
    for (char c : khoa.toUtf8()) ma = (ma << 8) | static_cast<std::uint8_t>(c);
    return ma;
}

QString SMC::chuoiKhoa(std::uint32_t ma) {
    char chu[4];
    for (int i = 0; i < 4; ++i) {
        const auto b = static_cast<std::uint8_t>(ma >> (24 - 8 * i));
        // Non-ASCII bytes give an empty string, which as a type matches no decoder and as a key
        // matches no temperature prefix.
        if (b >= 0x80) return {};
        chu[i] = static_cast<char>(b);
    }
    return QString::fromLatin1(chu, 4);
}

std::optional<double> SMC::giaiMa(const QString& kieu, const std::uint8_t* b, std::size_t co) {
    if (kieu == QLatin1String("flt ")) {
        if (co < 4) return std::nullopt;
        float f;
        // Copied in the machine's own byte order, unlike the integer types below, which are
        // assembled with the high byte first.
        std::memcpy(&f, b, sizeof f);
        return f;
    }
    if (kieu == QLatin1String("sp78")) {
        if (co < 2) return std::nullopt;
        // Signed, with 8 fraction bits: bytes 1A 80 give 6784 / 256 = 26.5, and FF 80 gives -0.5.
        return static_cast<std::int16_t>(be16(b)) / 256.0;
    }
    if (kieu == QLatin1String("ui8 ")) {
        if (co < 1) return std::nullopt;
        return b[0];
    }
    if (kieu == QLatin1String("ui16")) {
        if (co < 2) return std::nullopt;
        return be16(b);
    }
    if (kieu == QLatin1String("ui32")) {
        if (co < 4) return std::nullopt;
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    }
    if (kieu == QLatin1String("fpe2")) {
        if (co < 2) return std::nullopt;
        // Two fraction bits, unsigned: bytes 12 C0 give 4800 * 0.25 = 1200.
        return be16(b) * 0.25;
    }
    return std::nullopt;
}

NhietSMC::NhietSMC(std::unique_ptr<SmcTransport> ketNoi) : smc_(SMC::mo(std::move(ketNoi))) {
    // Without a controller both key lists stay empty and max() returns nothing.
    if (!smc_) return;
    const QStringList dsKhoa = smc_->tatCaKhoa();
    auto tham = [&](QStringList& danhSach, const char* a, const char* b) {
        for (const QString& k : dsKhoa) {
            if (!k.startsWith(QLatin1String(a)) && !k.startsWith(QLatin1String(b))) continue;
            // A sensor that is there but gives no value now (a graphics chip asleep) stays:
            // it is read again on every reading and counts once it answers.
            auto v = smc_->doc(k);
            if (v ? hopLy(*v) : smc_->docDuoc(k)) danhSach.append(k);
        }
    };
    tham(cpu_, "Tp", "TC");
    tham(gpu_, "Tg", "TG");
    qCDebug(nhatKyMeasure) << "Temperature controller:" << dsKhoa.size() << "keys," << cpu_.size() << "CPU and"
                           << gpu_.size() << "GPU temperature keys kept";
}

std::optional<double> NhietSMC::max(const QStringList& khoa) {
    if (!smc_) return std::nullopt;
    std::optional<double> cao;
    for (const QString& k : khoa) {
        auto v = smc_->doc(k);
        // Plausibility is checked again on every reading, since a kept key may be silent or out of
        // range now: 48.2, no value and 130 leave 48.2 as the maximum.
        if (v && hopLy(*v) && (!cao || *v > *cao)) cao = v;
    }
    if (!cao) return std::nullopt;
    return Luat::lamTron(*cao, 1);
}
