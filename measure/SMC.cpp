#include "measure/SMC.h"

#include "core/Luat.h"
#include "measure/NhatKy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Values outside this range are sensors that are absent, idle or broken.
bool hopLy(double v) { return v > 5 && v < 120; }

std::uint32_t be16(const std::uint8_t* b) { return (std::uint32_t(b[0]) << 8) | b[1]; }

}  // namespace

std::unique_ptr<SMC> SMC::mo(std::unique_ptr<SmcTransport> conn) {
    if (!conn) return nullptr;
    return std::unique_ptr<SMC>(new SMC(std::move(conn)));
}

SMC::SMC(std::unique_ptr<SmcTransport> c) : conn_(std::move(c)) {}

std::optional<smcrecord::Record> SMC::goi(const smcrecord::Record& request) {
    auto reply = conn_->call(request);
    if (!reply || (*reply)[smcrecord::result] != 0) return std::nullopt;
    return reply;
}

std::optional<SMC::Ban> SMC::thongTin(const QString& key) {
    if (auto it = kieuKhoa_.constFind(key); it != kieuKhoa_.constEnd()) return *it;
    smcrecord::Record req{};
    smcrecord::putU32(req, smcrecord::key, maKhoa(key));
    req[smcrecord::command] = smcrecord::cmdKeyInfo;
    auto reply = goi(req);
    if (!reply) return std::nullopt;
    Ban ban{chuoiKhoa(smcrecord::getU32(*reply, smcrecord::dataType)), smcrecord::getU32(*reply, smcrecord::dataSize)};
    kieuKhoa_.insert(key, ban);
    return ban;
}

std::optional<double> SMC::doc(const QString& key) {
    auto ban = thongTin(key);
    if (!ban || ban->size < 1 || ban->size > smcrecord::bytesSize) return std::nullopt;
    smcrecord::Record req{};
    smcrecord::putU32(req, smcrecord::key, maKhoa(key));
    smcrecord::putU32(req, smcrecord::dataSize, ban->size);
    req[smcrecord::command] = smcrecord::cmdReadValue;
    auto reply = goi(req);
    if (!reply) return std::nullopt;
    return giaiMa(ban->type, reply->data() + smcrecord::bytes, ban->size);
}

bool SMC::docDuoc(const QString& key) {
    auto ban = thongTin(key);
    if (!ban || ban->size < 1 || ban->size > smcrecord::bytesSize) return false;
    const std::uint8_t khong[smcrecord::bytesSize] = {};
    return giaiMa(ban->type, khong, ban->size).has_value();
}

QStringList SMC::tatCaKhoa() {
    QStringList keys;
    auto dem = doc(QStringLiteral("#KEY"));
    if (!dem || !std::isfinite(*dem)) return keys;
    const double n = std::trunc(*dem);
    if (n < 0) return keys;
    const std::uint64_t het = std::min<double>(n, 4294967296.0);
    for (std::uint64_t i = 0; i < het; ++i) {
        smcrecord::Record req{};
        req[smcrecord::command] = smcrecord::cmdKeyAtIndex;
        smcrecord::putU32(req, smcrecord::index, static_cast<std::uint32_t>(i));
        if (auto reply = goi(req)) keys.append(chuoiKhoa(smcrecord::getU32(*reply, smcrecord::key)));
    }
    return keys;
}

std::uint32_t SMC::maKhoa(const QString& key) {
    std::uint32_t code = 0;
    for (char c : key.toUtf8()) code = (code << 8) | static_cast<std::uint8_t>(c);
    return code;
}

QString SMC::chuoiKhoa(std::uint32_t code) {
    char text[4];
    for (int i = 0; i < 4; ++i) {
        const auto b = static_cast<std::uint8_t>(code >> (24 - 8 * i));
        if (b >= 0x80) return {};
        text[i] = static_cast<char>(b);
    }
    return QString::fromLatin1(text, 4);
}

std::optional<double> SMC::giaiMa(const QString& type, const std::uint8_t* b, std::size_t size) {
    if (type == QLatin1String("flt ")) {
        if (size < 4) return std::nullopt;
        float f;
        std::memcpy(&f, b, sizeof f);
        return f;
    }
    if (type == QLatin1String("sp78")) {
        if (size < 2) return std::nullopt;
        return static_cast<std::int16_t>(be16(b)) / 256.0;
    }
    if (type == QLatin1String("ui8 ")) {
        if (size < 1) return std::nullopt;
        return b[0];
    }
    if (type == QLatin1String("ui16")) {
        if (size < 2) return std::nullopt;
        return be16(b);
    }
    if (type == QLatin1String("ui32")) {
        if (size < 4) return std::nullopt;
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    }
    if (type == QLatin1String("fpe2")) {
        if (size < 2) return std::nullopt;
        return be16(b) * 0.25;
    }
    return std::nullopt;
}

NhietSMC::NhietSMC(std::unique_ptr<SmcTransport> conn) : smc_(SMC::mo(std::move(conn))) {
    if (!smc_) return;
    const QStringList keys = smc_->tatCaKhoa();
    auto tham = [&](QStringList& danhSach, const char* a, const char* b) {
        for (const QString& k : keys) {
            if (!k.startsWith(QLatin1String(a)) && !k.startsWith(QLatin1String(b))) continue;
            // A sensor that is there but gives no value now (a graphics chip asleep) stays:
            // it is read again on every reading and counts once it answers.
            auto v = smc_->doc(k);
            if (v ? hopLy(*v) : smc_->docDuoc(k)) danhSach.append(k);
        }
    };
    tham(cpu_, "Tp", "TC");
    tham(gpu_, "Tg", "TG");
    qCDebug(nhatKyMeasure) << "Temperature controller:" << keys.size() << "keys," << cpu_.size() << "CPU and"
                           << gpu_.size() << "GPU temperature keys kept";
}

std::optional<double> NhietSMC::max(const QStringList& khoa) {
    if (!smc_) return std::nullopt;
    std::optional<double> cao;
    for (const QString& k : khoa) {
        auto v = smc_->doc(k);
        if (v && hopLy(*v) && (!cao || *v > *cao)) cao = v;
    }
    if (!cao) return std::nullopt;
    return Luat::lamTron(*cao, 1);
}
