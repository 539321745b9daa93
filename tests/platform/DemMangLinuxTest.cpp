/*
 * Checks which network interfaces count as cards, first against a directory tree built in a
 * temporary folder, then against the running machine. Each table row holds both the files to
 * create for one interface and the answer expected for it, so a new case needs only a new row.
 */
#include "platform/linux/DemMangLinux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A made-up /sys/class/net: `device` marks a card, `bridge` a bridge, `type` the link type.
void moTa(const QDir& goc, const QString& ten, bool coThietBi, const QByteArray& loai, bool laCau = false) {
    // An ASSERT that fails in here leaves only this helper; the calling test goes on to its next
    // row.
    ASSERT_TRUE(goc.mkpath(ten));
    const QDir thu(goc.filePath(ten));
    if (coThietBi) {
        ASSERT_TRUE(thu.mkpath(QStringLiteral("device")));
    }
    if (laCau) {
        ASSERT_TRUE(thu.mkpath(QStringLiteral("bridge")));
    }
    QFile f(thu.filePath(QStringLiteral("type")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(loai + "\n");
}

// The tap0 row has the same files as eth0, a device directory and type 1, yet expects false, so
// those files alone cannot settle the answer.
TEST(DemMangLinux, CountsWiredAndWirelessCardsOnly) {
    QTemporaryDir tam;
    ASSERT_TRUE(tam.isValid());
    const QDir goc(tam.path());
    const struct {
        const char* ten;
        bool coThietBi;
        const char* loai;
        bool laCau;
        bool laCard;
    } bang[] = {
        {"eth0", true, "1", false, true},
        {"enp3s0", true, "1", false, true},
        {"wlp2s0", true, "1", false, true},
        {"lo", false, "772", false, false},
        {"br0", false, "1", true, false},
        {"virbr0", false, "1", true, false},
        {"docker0", false, "1", true, false},
        {"veth12ab", false, "1", false, false},
        {"tun0", false, "65534", false, false},
        {"tap0", true, "1", false, false},
        {"wg0", false, "65534", false, false},
        {"eth0.100", false, "1", false, false},
        {"ib0", true, "32", false, false},
        {"ifb0", false, "1", false, false},
    };
    // Every interface is on disk before the first lookup, so each answer is given with all the
    // others beside it.
    for (const auto& c : bang) moTa(goc, QString::fromLatin1(c.ten), c.coThietBi, c.loai, c.laCau);
    for (const auto& c : bang) EXPECT_EQ(DemMangLinux::laCard(goc.path(), QString::fromLatin1(c.ten)), c.laCard) << c.ten;
    EXPECT_FALSE(DemMangLinux::laCard(goc.path(), QStringLiteral("missing")));
    EXPECT_FALSE(DemMangLinux::laCard(goc.path(), QStringLiteral("../eth0")));
}

TEST(DemMangLinux, ReadsTheMachinesInterfaceList) {
    // The real list always exists; loopback never counts.
    const std::optional<std::vector<DemGiaoDien>> dem = DemMangLinux().doc();
    // Only a missing value fails here; an empty list passes, as on a machine that has nothing but
    // loopback.
    ASSERT_TRUE(dem.has_value());
    for (const DemGiaoDien& d : *dem) EXPECT_NE(d.ten, QStringLiteral("lo"));
}

}  // namespace
