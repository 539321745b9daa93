#include "platform/linux/LinuxNetworkCounters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LinuxNetworkCounters, ReadsTheMachinesInterfaceList) {
    // The real list always exists; loopback never counts.
    LinuxNetworkCounters counters;
    const std::optional<std::vector<InterfaceCount>> counts = counters.read();
    ASSERT_TRUE(counts.has_value());
    for (const InterfaceCount& c : *counts) EXPECT_NE(c.name, QStringLiteral("lo"));
    // Read again from the file kept open: the same interfaces.
    const std::optional<std::vector<InterfaceCount>> again = counters.read();
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->size(), counts->size());
    for (size_t i = 0; i < counts->size(); ++i) EXPECT_EQ((*again)[i].name, (*counts)[i].name);
}

// A made-up /sys/class/net holding two cards, and a device table beside it.
struct FakeTree {
    QTemporaryDir dir;
    QString sysNet() const { return dir.filePath(QStringLiteral("net")); }
    QString table() const { return dir.filePath(QStringLiteral("dev")); }
    FakeTree() {
        for (const char* card : {"enp3s0", "wlp2s0"}) {
            const QDir root(sysNet());
            EXPECT_TRUE(root.mkpath(QString::fromLatin1(card) + QStringLiteral("/device")));
            QFile type(root.filePath(QString::fromLatin1(card) + QStringLiteral("/type")));
            EXPECT_TRUE(type.open(QIODevice::WriteOnly));
            type.write("1\n");
        }
    }
    void write(const QByteArray& text) const {
        QFile f(table());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

const QByteArray heading =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier "
    "compressed\n";

TEST(LinuxNetworkCounters, TakesTheCardsBytesFromTheDeviceTable) {
    FakeTree t;
    ASSERT_TRUE(t.dir.isValid());
    // Counters past 32 bits, a name glued to its first column, loopback, a bridge, a short line.
    t.write(heading +
            "    lo: 9999 10 0 0 0 0 0 0 9999 10 0 0 0 0 0 0\n"
            "enp3s0: 18446744073709551000 7 0 0 0 0 0 0 5000000000 3 0 0 0 0 0 0\n"
            "  br0: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
            "wlp2s0:123 1 0 0 0 0 0 0 456 1 0 0 0 0 0 0\n"
            "  eth9: 1 2 3\n");
    LinuxNetworkCounters counters(t.sysNet(), t.table());
    const std::optional<std::vector<InterfaceCount>> counts = counters.read();
    ASSERT_TRUE(counts.has_value());
    ASSERT_EQ(counts->size(), 2u);
    EXPECT_EQ((*counts)[0].name, QStringLiteral("enp3s0"));
    EXPECT_EQ((*counts)[0].received, 18446744073709551000ull);
    EXPECT_EQ((*counts)[0].sent, 5000000000ull);
    EXPECT_EQ((*counts)[1].name, QStringLiteral("wlp2s0"));
    EXPECT_EQ((*counts)[1].received, 123u);
    EXPECT_EQ((*counts)[1].sent, 456u);

    // Every read sees the table as it is now.
    t.write(heading + "enp3s0: 20 7 0 0 0 0 0 0 30 3 0 0 0 0 0 0\n");
    const std::optional<std::vector<InterfaceCount>> again = counters.read();
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->size(), 1u);
    EXPECT_EQ((*again)[0].received, 20u);
    EXPECT_EQ((*again)[0].sent, 30u);

    // A table that cannot be read gives nothing rather than an empty list.
    ASSERT_TRUE(QFile::remove(t.table()));
    EXPECT_FALSE(counters.read().has_value());
}

}  // namespace
