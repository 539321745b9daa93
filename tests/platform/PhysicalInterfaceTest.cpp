/*
 * Checks which network interfaces count as physical cards, using temporary folders laid out like
 * /sys/class/net. The first test describes a fixed table of interfaces and compares the verdict
 * for each. The second takes the machine's own interface names, describes them in one folder and
 * leaves another empty, and checks that the address list carries the same verdict.
 */
#include "platform/linux/LinuxNetworkAddresses.h"
#include "platform/linux/PhysicalInterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A made-up /sys/class/net: `device` marks a card, `bridge` a bridge, `type` the link type.
void describe(const QDir& root, const QString& name, bool hasDevice, const QByteArray& type, bool isBridge = false) {
    // An ASSERT leaves this function alone, not the test that called it, and it requires the
    // function to return void.
    ASSERT_TRUE(root.mkpath(name));
    const QDir folder(root.filePath(name));
    if (hasDevice) {
        ASSERT_TRUE(folder.mkpath(QStringLiteral("device")));
    }
    if (isBridge) {
        ASSERT_TRUE(folder.mkpath(QStringLiteral("bridge")));
    }
    QFile f(folder.filePath(QStringLiteral("type")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(type + "\n");
}

TEST(PhysicalInterface, WiredAndWirelessCardsOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    // A device folder and link type 1 are needed but not enough: ib0 has a device but type 32, and
    // eth0.100 has type 1 but no device. The row for tap0 has the same values as eth0 and is still
    // no card, so the name counts too.
    const struct {
        const char* name;
        bool hasDevice;
        const char* type;
        bool isBridge;
        bool card;
    } table[] = {
        {"eth0", true, "1", false, true},       {"enp3s0", true, "1", false, true},
        {"wlp2s0", true, "1", false, true},     {"lo", false, "772", false, false},
        {"br0", false, "1", true, false},       {"virbr0", false, "1", true, false},
        {"docker0", false, "1", true, false},   {"veth12ab", false, "1", false, false},
        {"tun0", false, "65534", false, false}, {"tap0", true, "1", false, false},
        {"wg0", false, "65534", false, false},  {"eth0.100", false, "1", false, false},
        {"ib0", true, "32", false, false},      {"ifb0", false, "1", false, false},
    };
    // All folders are written before the first question, so every verdict is given with the other
    // interfaces present.
    for (const auto& c : table) describe(root, QString::fromLatin1(c.name), c.hasDevice, c.type, c.isBridge);
    for (const auto& c : table)
        EXPECT_EQ(PhysicalInterface::is(root.path(), QString::fromLatin1(c.name)), c.card) << c.name;
    EXPECT_FALSE(PhysicalInterface::is(root.path(), QStringLiteral("missing")));
    // The name would lead out of the root folder, so it is no interface.
    EXPECT_FALSE(PhysicalInterface::is(root.path(), QStringLiteral("../eth0")));
}

TEST(PhysicalInterface, AddressEntriesSayWhetherTheyAreOnACard) {
    // The machine's own interfaces, described once as cards and once not at all.
    QTemporaryDir cards;
    // Stays empty: with no interface described, no entry may be marked physical, which the last
    // loop checks.
    QTemporaryDir none;
    ASSERT_TRUE(cards.isValid() && none.isValid());
    const QList<NetworkAddresses::Entry> listed = LinuxNetworkAddresses({}, none.path()).ipv4();
    ASSERT_FALSE(listed.isEmpty());  // the loopback at least
    // An interface with several addresses is listed more than once; describing it again just
    // rewrites the same files.
    for (const NetworkAddresses::Entry& e : listed) describe(QDir(cards.path()), e.interface, true, "1");

    for (const NetworkAddresses::Entry& e : LinuxNetworkAddresses({}, cards.path()).ipv4()) {
        EXPECT_EQ(e.physical, PhysicalInterface::is(cards.path(), e.interface)) << e.interface.toStdString();
        // The loopback was described as a card like the rest, so its device folder and type do not
        // make it physical.
        if (e.loopback) {
            EXPECT_FALSE(e.physical);
        }
    }
    for (const NetworkAddresses::Entry& e : listed) EXPECT_FALSE(e.physical) << e.interface.toStdString();
}

}  // namespace
