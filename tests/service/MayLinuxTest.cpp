// The Linux layer under the service client: machine identity, the default route, and the Secret
// Service as seen from a session bus that has none.
#include "platform/linux/LibsecretStore.h"
#include "platform/linux/LinuxMachineIdentity.h"
#include "platform/linux/LinuxNetworkAddresses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An existing file is truncated, since WriteOnly discards the old content. ASSERT_TRUE needs a
// function returning void and leaves only this helper, so the calling test runs on after a failed
// open.
void put(const QTemporaryDir& root, const QString& rel, const QByteArray& content) {
    const QString p = root.filePath(rel);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(MayLinuxTest, MachineIdAndName) {
    QTemporaryDir root;
    LinuxMachineIdentity none(root.path());
    EXPECT_TRUE(none.machineId().isEmpty());
    EXPECT_TRUE(none.computerName().isEmpty());

    put(root, "var/lib/dbus/machine-id", "aaaa\n");
    put(root, "proc/sys/kernel/hostname", "box\n");
    LinuxMachineIdentity id(root.path());
    EXPECT_EQ(id.machineId(), "aaaa");
    EXPECT_EQ(id.computerName(), "box");

    // The same id object must now give new answers although it was built before these files
    // existed, so the files are read at each call. etc/machine-id wins over the D-Bus copy, and
    // the pretty name over the kernel's hostname.
    put(root, "etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    put(root, "etc/machine-info", "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Lan's \\\"Pro\\\" box\"\n");
    EXPECT_EQ(id.machineId(), "3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_EQ(id.computerName(), "Lan's \"Pro\" box");
}

TEST(MayLinuxTest, PrettyHostnameQuoting) {
    struct Case {
        QByteArray file;
        QString name;
    };
    // Shell-style quoting: outside quotes a backslash keeps the space after it, and single quotes
    // leave the inner double quotes alone. An empty value and a commented-out key both give an
    // empty name.
    const QList<Case> cases = {
        {"PRETTY_HOSTNAME=Bàn\\ của\\ Lan\n", QStringLiteral("Bàn của Lan")},
        {"PRETTY_HOSTNAME='a \"b\"'\n", "a \"b\""},
        {"PRETTY_HOSTNAME=\n", ""},
        {"# PRETTY_HOSTNAME=x\nDEPLOYMENT=prod\n", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(LinuxMachineIdentity::prettyHostname(k.file), k.name) << k.file.constData();
}

TEST(MayLinuxTest, DefaultRouteInterface) {
    const QByteArray head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* name;
        QByteArray rows;
        QString iface;
    };
    // A default route has destination and mask 00000000. In Flags, bit 1 means up and bit 2
    // gateway: 0003 is usable, 0002 is a gateway route that is down. Of two usable routes metric
    // 100 beats 600, although its row comes second.
    const QList<Case> cases = {
        {"one",
         "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         "eth0"},
        {"lowest metric",
         "eth0\t00000000\t010200C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "wlan0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "wlan0"},
        {"down route", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", ""},
        {"no default", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", ""},
        {"garbage", "nonsense\n\n", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(LinuxNetworkAddresses::defaultRouteIn(head + k.rows), k.iface) << k.name;
    EXPECT_EQ(LinuxNetworkAddresses::defaultRouteIn({}), "");
}

TEST(MayLinuxTest, AddressesIncludeTheLoopback) {
    // This asks the real machine, so just the loopback address can be counted on.
    const QList<NetworkAddresses::Entry> all = LinuxNetworkAddresses().ipv4();
    const bool loopback = std::any_of(all.begin(), all.end(), [](const NetworkAddresses::Entry& e) {
        return e.address == "127.0.0.1" && e.loopback && e.up;
    });
    EXPECT_TRUE(loopback);
}

TEST(MayLinuxTest, SessionWithoutSecretServiceHasNoStore) {
    // The test's private bus could start an installed keyring; only a machine without one tells.
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(':', Qt::SkipEmptyParts);
    // The usual directories are added even when the variable is set; searching one twice does no
    // harm.
    dataDirs << "/usr/local/share"
             << "/usr/share";
    for (const QString& d : dataDirs)
        if (QFile::exists(d + "/dbus-1/services/org.freedesktop.secrets.service"))
            GTEST_SKIP() << "a Secret Service can be started on this machine";
    LibsecretStore store;
    // A read names the absence of a store as a state of its own, while a write can just report
    // false.
    EXPECT_EQ(store.read("app.velmora.quorvel-mac", "bi-mat-thiet-bi").state, SecretStore::State::NoStore);
    EXPECT_FALSE(store.write("app.velmora.quorvel-mac", "bi-mat-thiet-bi", "label", "value"));
}

}  // namespace
