#include "platform/linux/HwmonSmc.h"

#include "platform/linux/SysfsFile.h"
#include "platform/Log.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t code(const char (&t)[5]) {
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint8_t(t[3]);
}

constexpr std::uint32_t keyCount = code("#KEY");
constexpr std::uint32_t typeCount = code("ui32");
constexpr std::uint32_t typeSensor = code("flt ");
// The controller's "no such key" answer; any non-zero result is a failure to the reader.
constexpr std::uint8_t noKey = 0x84;
constexpr std::uint8_t readFailed = 0x85;

constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t base = sizeof digits - 1;

enum class Kind { none, cpu, gpu };

Kind kindOf(const QString& driver) {
    static const QSet<QString> cpu{"coretemp", "k10temp", "k8temp", "zenpower", "via_cputemp", "cpu_thermal"};
    static const QSet<QString> gpu{"amdgpu", "radeon", "nouveau", "i915", "xe", "gpu_thermal"};
    if (cpu.contains(driver)) return Kind::cpu;
    if (gpu.contains(driver)) return Kind::gpu;
    // Device-tree thermal zones are named after their block: cpu0_thermal, cpu-thermal, gpu0-thermal.
    if (driver.contains(QLatin1String("thermal"))) {
        if (driver.startsWith(QLatin1String("cpu"))) return Kind::cpu;
        if (driver.startsWith(QLatin1String("gpu"))) return Kind::gpu;
    }
    return Kind::none;
}

enum class Match { exact, prefix, any };

// Which sensors of a chip stand for its temperature, in order of preference. The first rule that
// a sensor's label meets picks every sensor it meets (the reader shows the hottest of them), or
// only the first one where `firstOnly` says so.
struct Choice {
    Kind kind;
    Match match;
    const char* label;
    bool firstOnly;
};

constexpr Choice choices[] = {
    // amdgpu also carries "junction" and "mem", which run 10-20 °C above the edge.
    {Kind::gpu, Match::exact, "edge", false},
    {Kind::gpu, Match::any, "", true},
    // k10temp gives "Tdie" only where its "Tctl" carries an offset for the fans.
    {Kind::cpu, Match::exact, "Tdie", false},
    {Kind::cpu, Match::exact, "Tctl", false},
    // coretemp: one per socket.
    {Kind::cpu, Match::prefix, "Package id ", false},
    // Else the hottest core.
    {Kind::cpu, Match::any, "", false},
};

bool meets(const Choice& c, const QString& label) {
    switch (c.match) {
    case Match::exact: return label == QLatin1String(c.label);
    case Match::prefix: return label.startsWith(QLatin1String(c.label));
    case Match::any: return true;
    }
    return false;
}

struct Input {
    QString path;   // tempN_input
    QString label;  // tempN_label, empty when there is none
};

std::vector<std::string> chosen(Kind kind, const std::vector<Input>& inputs) {
    for (const Choice& c : choices) {
        if (c.kind != kind) continue;
        std::vector<std::string> picked;
        for (const Input& in : inputs) {
            if (!meets(c, in.label)) continue;
            picked.push_back(in.path.toStdString());
            if (c.firstOnly) break;
        }
        if (!picked.empty()) return picked;
    }
    return {};
}

// The number in a name such as hwmon12 or temp3_input, for natural order.
int numberIn(const QString& name, int from) {
    int n = 0;
    for (int i = from; i < name.size() && name[i].isDigit(); ++i) n = n * 10 + name[i].digitValue();
    return n;
}

QStringList sortedByNumber(QStringList names, int from) {
    std::sort(names.begin(), names.end(),
              [from](const QString& a, const QString& b) { return numberIn(a, from) < numberIn(b, from); });
    return names;
}

}  // namespace

std::unique_ptr<HwmonSmc> HwmonSmc::open(const QString& root) {
    const QDir hwmon(root + QStringLiteral("/sys/class/hwmon"));
    if (!hwmon.exists()) {
        qCInfo(logPlatform) << "Temperatures:" << hwmon.path() << "does not exist";
        return nullptr;
    }
    std::vector<std::string> cpu;
    std::vector<std::string> gpu;
    const QStringList chips = sortedByNumber(
        hwmon.entryList({QStringLiteral("hwmon*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted), 5);
    for (const QString& chip : chips) {
        QString folder = hwmon.filePath(chip);
        QString name = SysfsFile::textOf(folder + QStringLiteral("/name"));
        // Older drivers keep their attributes on the device rather than on the hwmon node.
        if (name.isEmpty()) {
            folder += QStringLiteral("/device");
            name = SysfsFile::textOf(folder + QStringLiteral("/name"));
        }
        const Kind kind = kindOf(name);
        qCDebug(logPlatform) << "Temperatures:" << chip << "is" << name << (kind == Kind::none ? "(not used)" : "");
        if (kind == Kind::none) continue;
        // Listed, not read: a sensor that cannot be read now (a graphics chip asleep) is kept.
        std::vector<Input> inputs;
        for (const QString& input :
             sortedByNumber(QDir(folder).entryList({QStringLiteral("temp*_input")}, QDir::Files, QDir::Unsorted), 4)) {
            const QString path = folder + u'/' + input;
            inputs.push_back({path, SysfsFile::textOf(path.left(path.size() - 5) + QStringLiteral("label"))});
        }
        for (std::string& path : chosen(kind, inputs)) {
            qCDebug(logPlatform) << "Temperatures:" << (kind == Kind::cpu ? "CPU" : "GPU") << "sensor" << path.c_str();
            (kind == Kind::cpu ? cpu : gpu).push_back(std::move(path));
        }
    }
    std::vector<Sensor> sensors;
    auto add = [&](const std::vector<std::string>& paths, char second) {
        for (std::size_t i = 0; i < paths.size() && i < base * base; ++i) {
            const char key[5] = {'T', second, digits[i / base], digits[i % base], 0};
            sensors.push_back({code(key), paths[i]});
        }
    };
    add(cpu, 'C');
    add(gpu, 'g');
    if (sensors.empty()) {
        qCInfo(logPlatform) << "Temperatures: no CPU or GPU temperature sensor in" << hwmon.path();
        return nullptr;
    }
    return std::unique_ptr<HwmonSmc>(new HwmonSmc(std::move(sensors)));
}

HwmonSmc::HwmonSmc(std::vector<Sensor> s) : sensors_(std::move(s)) {
    files_.reserve(sensors_.size());
    for (const Sensor& sensor : sensors_) files_.emplace_back(sensor.path);
}

std::optional<smcrecord::Record> HwmonSmc::call(const smcrecord::Record& request) {
    using namespace smcrecord;
    Record reply = request;
    reply[result] = 0;
    const std::uint32_t key = getU32(request, smcrecord::key);
    const auto sensor = std::find_if(sensors_.begin(), sensors_.end(), [key](const Sensor& s) { return s.key == key; });
    const bool known = key == keyCount || sensor != sensors_.end();
    switch (request[command]) {
    case cmdKeyInfo:
        if (!known) {
            reply[result] = noKey;
            break;
        }
        putU32(reply, dataType, key == keyCount ? typeCount : typeSensor);
        putU32(reply, dataSize, 4);
        break;
    case cmdReadValue: {
        std::memset(reply.data() + bytes, 0, bytesSize);
        if (key == keyCount) {
            const auto n = static_cast<std::uint32_t>(sensors_.size());
            const std::uint8_t be[4] = {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8),
                                        std::uint8_t(n)};
            std::memcpy(reply.data() + bytes, be, 4);
            break;
        }
        if (!known) {
            reply[result] = noKey;
            break;
        }
        const auto milli = files_[static_cast<std::size_t>(sensor - sensors_.begin())].readInt();
        if (!milli) {
            reply[result] = readFailed;
            break;
        }
        const float celsius = static_cast<float>(static_cast<double>(*milli) / 1000.0);
        std::memcpy(reply.data() + bytes, &celsius, sizeof celsius);
        break;
    }
    case cmdKeyAtIndex: {
        const std::uint32_t i = getU32(request, smcrecord::index);
        if (i >= sensors_.size()) {
            reply[result] = noKey;
            break;
        }
        putU32(reply, smcrecord::key, sensors_[i].key);
        break;
    }
    default: reply[result] = noKey;
    }
    return reply;
}
