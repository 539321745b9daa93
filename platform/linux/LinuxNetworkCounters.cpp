#include "platform/linux/LinuxNetworkCounters.h"

#include "platform/linux/PhysicalInterface.h"

#include <QFile>

#include <array>
#include <charconv>
#include <utility>

namespace {

// A kernel table cannot be asked its size; a cap keeps a strange file from growing without end.
constexpr std::size_t cap = 4 * 1024 * 1024;

bool parseCount(QByteArrayView field, quint64& out) {
    const char* end = field.data() + field.size();
    const auto [at, ec] = std::from_chars(field.data(), end, out);
    return ec == std::errc() && at == end;
}

}  // namespace

LinuxNetworkCounters::LinuxNetworkCounters(QString sysNet, QString devTable)
    : sysNet_(std::move(sysNet)), devTable_(QFile::encodeName(devTable).toStdString()) {}

std::optional<std::vector<InterfaceCount>> LinuxNetworkCounters::read() {
    // The whole table in one go: it is a few hundred bytes per interface, read once a second, so
    // a plain read beats anything that lists the interfaces through a socket.
    const std::optional<std::string> table = devTable_.readAll(cap);
    if (!table) return std::nullopt;

    std::vector<InterfaceCount> result;
    QHash<QString, bool> isCardNow;
    // After two heading lines, one line per interface: "name:" then 8 receive and 8 transmit
    // columns, the bytes first in each group.
    const QByteArrayView all(*table);
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0) end = all.size();
        const QByteArrayView line = all.sliced(start, end - start);
        start = end + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArrayView rawName = line.first(colon).trimmed();
        if (rawName.isEmpty() || rawName.contains("|")) continue;
        std::array<QByteArrayView, 9> fields;
        qsizetype count = 0;
        const QByteArrayView rest = line.sliced(colon + 1);
        for (qsizetype i = 0; i < rest.size() && count < qsizetype(fields.size());) {
            while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
            const qsizetype from = i;
            while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t') ++i;
            if (i > from) fields[count++] = rest.sliced(from, i - from);
        }
        quint64 received = 0;
        quint64 sent = 0;
        if (count < qsizetype(fields.size()) || !parseCount(fields[0], received) || !parseCount(fields[8], sent))
            continue;
        const QString name = QString::fromLocal8Bit(rawName);
        const auto known = isCard_.constFind(name);
        const bool card = known != isCard_.cend() ? *known : PhysicalInterface::is(sysNet_, name);
        isCardNow.insert(name, card);
        if (card) result.push_back(InterfaceCount{name, received, sent});
    }
    // Only the interfaces listed now are remembered, so one that goes and comes back is judged afresh.
    isCard_ = std::move(isCardNow);
    return result;
}
