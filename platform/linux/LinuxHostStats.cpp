/*
 * Turns procfs and sysfs text into processor ticks, memory figures and a processor name. The two
 * frequent readings, ticks and memory in use, go through files kept open, while the others open
 * their files by path on each call. The parsing helpers work on views into the caller's buffer,
 * which must outlive them. A figure that is missing or malformed comes back as no value, and an
 * unknown processor name as an empty string.
 */
#include "platform/linux/LinuxHostStats.h"

#include "platform/linux/SysfsFile.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <array>
#include <charconv>
#include <string_view>

namespace {

// The first 4 KiB hold the aggregate "cpu" line and the meminfo fields we need.
constexpr std::size_t head = 4096;

// Returns what follows the prefix on the first line that starts with it. The result is empty both
// when no line matches and when nothing follows; callers treat the two alike.
std::string_view lineStarting(std::string_view text, std::string_view prefix) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline, as when the buffer ends in mid-line, is still looked at.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, prefix.size()) == prefix) return line.substr(prefix.size());
        at = end + 1;
    }
    return {};
}

// Blank-separated unsigned numbers; stops at the first thing that is not one.
template <std::size_t N> std::size_t numbers(std::string_view text, std::array<std::uint64_t, N>& out) {
    std::size_t count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (count < N) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p == end) break;
        auto [next, ec] = std::from_chars(p, end, out[count]);
        // A number must end at a blank, a newline or the end of the text: "12kB" is not counted,
        // although its slot may already hold 12. Only the first `count` slots are valid.
        if (ec != std::errc() || (next < end && *next != ' ' && *next != '\t' && *next != '\n')) break;
        ++count;
        p = next;
    }
    return count;
}

// A meminfo field in bytes ("MemTotal:  24682124 kB").
std::optional<std::uint64_t> memField(std::string_view text, std::string_view field) {
    std::string_view rest = lineStarting(text, field);
    if (rest.empty()) return std::nullopt;
    // The unit is required, so a line cut short by the end of the buffer is refused instead of
    // being read as a smaller number. With it, 24682124 kB becomes 25274494976 bytes.
    if (rest.size() >= 3 && rest.substr(rest.size() - 3) == " kB")
        rest.remove_suffix(3);
    else
        return std::nullopt;
    std::array<std::uint64_t, 1> kb{};
    if (numbers(rest, kb) != 1 || kb[0] > UINT64_MAX / 1024) return std::nullopt;
    return kb[0] * 1024;
}

// The online memory blocks' total ("block_size_bytes" is hexadecimal, without "0x").
std::optional<std::uint64_t> onlineBlockBytes(const QString& folder) {
    const auto sizeText = SysfsFile::readText((folder + QStringLiteral("/block_size_bytes")).toStdString());
    if (!sizeText) return std::nullopt;
    bool ok = false;
    // For example, "8000000" read as hexadecimal is 134217728 bytes, or 128 MiB.
    const std::uint64_t size = QByteArray::fromStdString(*sizeText).trimmed().toULongLong(&ok, 16);
    if (!ok || size == 0) return std::nullopt;
    std::uint64_t online = 0;
    const QStringList blocks = QDir(folder).entryList({QStringLiteral("memory*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& block : blocks) {
        bool numbered = false;
        // Keeps only names with a number after "memory", such as "memory12".
        block.mid(6).toUInt(&numbered);
        if (!numbered) continue;
        const auto state = SysfsFile::readText((folder + u'/' + block + QStringLiteral("/state")).toStdString());
        if (state && QByteArray::fromStdString(*state).trimmed() == "online") ++online;
    }
    // No online block counts as no answer, which lets the caller fall back to MemTotal. Otherwise
    // 192 blocks of 128 MiB give 24 GiB.
    if (online == 0 || online > UINT64_MAX / size) return std::nullopt;
    return online * size;
}

}  // namespace

LinuxHostStats::LinuxHostStats(const QString& r)
    : root_(r), stat_((r + QStringLiteral("/proc/stat")).toStdString()),
      meminfo_((r + QStringLiteral("/proc/meminfo")).toStdString()) {}

std::optional<std::vector<HostStats::CpuTicks>> LinuxHostStats::cpuTicks() {
    char buf[head];
    auto n = stat_.readInto(buf, sizeof buf);
    if (!n) return std::nullopt;
    // The aggregate line also counts processors that have since gone offline, so its totals never drop.
    const std::string_view line = lineStarting(std::string_view(buf, *n), "cpu ");
    std::array<std::uint64_t, 8> f{};  // user nice system idle iowait irq softirq steal
    const std::size_t got = numbers(line, f);
    // The first four fields, up to idle, are required; later ones that are absent stay zero and
    // add nothing to the sums.
    if (got < 4) return std::nullopt;
    CpuTicks t;
    t.user = f[0];
    t.nice = f[1];
    // Interrupt and stolen time count as system, and waiting for I/O as idle: "100 5 50 800 20 3 2
    // 0" gives system 55 and idle 820.
    t.system = f[2] + f[5] + f[6] + f[7];
    t.idle = f[3] + f[4];
    // A single entry stands for the whole machine, not one per processor.
    return std::vector<CpuTicks>{t};
}

std::optional<std::uint64_t> LinuxHostStats::memoryInUse() {
    char buf[head];
    auto n = meminfo_.readInto(buf, sizeof buf);
    if (!n) return std::nullopt;
    const std::string_view text(buf, *n);
    const auto total = memField(text, "MemTotal:");
    const auto available = memField(text, "MemAvailable:");
    // The values are unsigned, so an available figure above the total would wrap to a huge result.
    if (!total || !available || *available > *total) return std::nullopt;
    return *total - *available;
}

// This can exceed the MemTotal that memoryInUse() subtracts from, so the two figures do not share
// a base.
std::optional<std::uint64_t> LinuxHostStats::memoryTotal() {
    return installedMemory(root_ + QStringLiteral("/sys"), root_ + QStringLiteral("/proc"));
}

std::optional<std::uint64_t> LinuxHostStats::installedMemory(const QString& sys, const QString& proc) {
    if (auto blocks = onlineBlockBytes(sys + QStringLiteral("/devices/system/memory"))) return blocks;
    char buf[head];
    auto n = SysfsFile::readInto((proc + QStringLiteral("/meminfo")).toStdString().c_str(), buf, sizeof buf);
    if (!n) return std::nullopt;
    return memField(std::string_view(buf, *n), "MemTotal:");
}

QString LinuxHostStats::cpuName() {
    if (auto info = SysfsFile::readText((root_ + QStringLiteral("/proc/cpuinfo")).toStdString())) {
        // x86 says "model name"; other architectures name the processor under other fields.
        static const char* const fields[] = {"model name", "Processor", "cpu model", "cpu"};
        const QStringList lines = QString::fromUtf8(info->data(), qsizetype(info->size())).split(u'\n');
        // Fields form the outer loop, so "model name" wins over a later choice wherever it stands
        // in the file.
        for (const char* field : fields) {
            for (const QString& line : lines) {
                const qsizetype colon = line.indexOf(u':');
                // The whole name before the colon must match, which keeps "cpu" from picking up
                // "cpu MHz".
                if (colon < 0 || line.left(colon).trimmed() != QLatin1String(field)) continue;
                const QString value = line.mid(colon + 1).trimmed();
                if (!value.isEmpty()) return value;
            }
        }
    }
    // Else the machine's model, as firmware names it.
    for (const char* file : {"/sys/firmware/devicetree/base/model", "/sys/class/dmi/id/product_name"}) {
        if (const QString value = SysfsFile::textOf(root_ + QLatin1String(file)); !value.isEmpty()) return value;
    }
    return {};
}
