// The update check: version order, where the installed copy is, and what each offer leads to.
#include "CapNhatThu.h"
#include "support/GoiCapNhat.h"
#include "support/SyncWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>
#include <thread>

using testsupport::FakeVelmora;
using Reply = FakeVelmora::Reply;

// Each row expects true only when `a` is strictly newer. Pairs such as 2.0.10 and 2.0.9 stand in
// both orders, and 10 must beat 9 as a number, not as text. Empty parts are skipped, not read as
// 0: "3..1" reads as 3, 1, so it equals 3.1.0 and beats 3.0.9. A fourth number is ignored, and a
// sign is read, so "-1" is below "0".
TEST(CapNhatMoiHon, ComparesTheFirstThreeNumbers) {
    struct Ca {
        const char* a;
        const char* b;
        bool moiHon;
    };
    const Ca ca[] = {
        {"2.1", "2.0.2", true},
        {"2.0.2.9", "2.0.2", false},
        {"2.0.2", "2.0.2.9", false},
        {"2.0.10", "2.0.9", true},
        {"2.0.9", "2.0.10", false},
        {"3..1", "3.1.0", false},
        {"3.1.0", "3..1", false},
        {"3..1", "3.0.9", true},
        {"v3.0.0", "0.0.1", false},  // "v3" reads as 0
        {"9.0.0-beta", "2.0.2", true},
        {"+3", "2.9.9", true},
        {"-1", "0", false},
        {"0", "-1", true},
        {"2.0.99999999999999999999", "2.0.1", false},  // too big for 64 bits: 0
        {"2. 1", "2.0.5", false},                      // " 1" is not a number
        {"", "0.0.0", false},
    };
    for (const Ca& c : ca)
        EXPECT_EQ(CapNhat::moiHon(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.moiHon) << c.a << " vs " << c.b;
}

TEST(CapNhatBundle, FoundFromTheExecutableWhenItCanBeReplaced) {
    QTemporaryDir tam;
    // Spaces and accented letters in the path must come back unchanged.
    const QString bundle = tam.filePath(QStringLiteral("Tên có dấu cách/Quorvel.app"));
    testsupport::ghiTep(bundle + QStringLiteral("/bin/quorvel"), "#!/bin/sh\n", true);
    testsupport::ghiTep(tam.filePath(QStringLiteral("loose/quorvel")), "#!/bin/sh\n", true);
    // ".apps" only begins like ".app", so a match on part of the folder's name would wrongly take
    // this for a bundle.
    testsupport::ghiTep(tam.filePath(QStringLiteral("Quorvel.apps/quorvel")), "#!/bin/sh\n", true);

    EXPECT_EQ(CapNhat::bundleCua(bundle + QStringLiteral("/bin/quorvel")), bundle);
    // The same program reached through ".." must give the same clean bundle path.
    EXPECT_EQ(CapNhat::bundleCua(bundle + QStringLiteral("/bin/../bin/quorvel")), bundle);
    EXPECT_FALSE(CapNhat::bundleCua(tam.filePath(QStringLiteral("loose/quorvel"))));
    EXPECT_FALSE(CapNhat::bundleCua(tam.filePath(QStringLiteral("Quorvel.apps/quorvel"))));
    EXPECT_FALSE(CapNhat::bundleCua(QStringLiteral("/usr/lib/Quorvel.app/quorvel")));
    // macOS runs a quarantined app from a read-only AppTranslocation mount, so a bundle found
    // there cannot be replaced where it stands.
    EXPECT_FALSE(CapNhat::bundleCua(QStringLiteral("/private/var/folders/x/AppTranslocation/1/d/Quorvel.app/q")));
    EXPECT_FALSE(CapNhat::bundleCua(QString()));
}

namespace {

// Runs `f` on a thread that has given up the capabilities that let the superuser ignore file
// permissions, so the check sees the permissions any user would. Capabilities belong to a
// thread, so the rest of the program keeps its own.
std::optional<QString> bundleCuaNhuNguoiThuong(const QString& chuongTrinh) {
    // Both are written by the thread and read only after join(), so they need no lock. An empty
    // `ra` could mean a refused bundle or a failed system call; `boDuoc` tells the two apart.
    std::optional<QString> ra;
    bool boDuoc = false;
    std::thread viec([&] {
        // Pid 0 means the calling thread, which is why the calls are made inside the thread
        // itself.
        __user_cap_header_struct dau{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 splits the 64 capability bits over two 32-bit words, so the kernel reads and
        // writes two elements; a single one would be overrun.
        __user_cap_data_struct quyen[2]{};
        if (::syscall(SYS_capget, &dau, quyen) != 0) return;
        for (const int c : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            // Picks the word and the bit in it: CAP_DAC_READ_SEARCH is 2, so word 2 / 32 = 0 and
            // mask 1 << 2 = 4.
            const unsigned bit = 1u << (c % 32);
            quyen[c / 32].effective &= ~bit;
            // The effective set must stay within the permitted one, or capset fails, so each bit
            // leaves both.
            quyen[c / 32].permitted &= ~bit;
            quyen[c / 32].inheritable &= ~bit;
        }
        if (::syscall(SYS_capset, &dau, quyen) != 0) return;
        boDuoc = true;
        ra = CapNhat::bundleCua(chuongTrinh);
    });
    viec.join();
    EXPECT_TRUE(boDuoc);
    return ra;
}

}  // namespace

// Moving a folder to another parent needs write permission on the old parent and, as its ".."
// entry changes, on the folder itself. Each is taken away in turn. The test owns these folders, so
// the owner bits decide, even for a superuser without its capabilities.
TEST(CapNhatBundle, ACopyTheUserCannotMoveIsNotReplaceable) {
    QTemporaryDir tam;
    const QString cha = tam.filePath(QStringLiteral("chi-doc"));
    const QString chuongTrinh = cha + QStringLiteral("/Quorvel.app/quorvel");
    testsupport::ghiTep(chuongTrinh, "#!/bin/sh\n", true);
    // With all permissions in place the bundle is found, so the two refusals below can only come
    // from the permissions changed.
    EXPECT_EQ(bundleCuaNhuNguoiThuong(chuongTrinh), cha + QStringLiteral("/Quorvel.app"));
    QFile::setPermissions(cha, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(bundleCuaNhuNguoiThuong(chuongTrinh));
    // The parent is made writable again before the bundle is locked, so that the second refusal
    // has the bundle's own permissions as its one cause.
    QFile::setPermissions(cha, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(cha + QStringLiteral("/Quorvel.app"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(bundleCuaNhuNguoiThuong(chuongTrinh));
    // Write permission is given back so that the temporary folder can be emptied and removed by an
    // ordinary user.
    QFile::setPermissions(cha + QStringLiteral("/Quorvel.app"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

class CapNhatKiem : public CapNhatThu {
protected:
    // The program's path is a parameter because it decides whether the running copy counts as a
    // replaceable bundle.
    std::unique_ptr<CapNhat> taoCapNhat(const QString& chuongTrinhChay) {
        CapNhat::MoiTruong mt = moiTruong();
        mt.chuongTrinh = chuongTrinhChay;
        return std::make_unique<CapNhat>(mt);
    }

    void deNghi(const QJsonObject& o) { fake.reply("GET", QStringLiteral("/api/quorvel-mac"), Reply::json(200, o)); }
    // The digest has the right form, 64 hex digits, but matches no archive served here. A test
    // that lets the download finish must set the real digest to get past the comparison.
    QJsonObject deNghiHopLe(const QString& phienBan) const {
        return {{"phienBan", phienBan},
                {"url", fake.url() + QStringLiteral("/tai/q.zip")},
                {"sha256", QString(64, QLatin1Char('a'))}};
    }
    int soLanTai() const { return static_cast<int>(fake.requests("GET", QStringLiteral("/tai/q.zip")).size()); }
};

// No row may lead to a download. A well-formed offer that is not newer gives `latest`; a malformed
// offer or an error status gives `none`, even when the 500 reply carries a good newer offer.
// "9.0.0-beta" counts as newer in moiHon, so it is the check of the version's form that turns it
// down here.
TEST_F(CapNhatKiem, EachOfferLeadsToItsStatusLine) {
    const QString latest = QStringLiteral("You're on the latest version.");
    const QString none = QStringLiteral("No update available.");
    const QString url = fake.url() + QStringLiteral("/tai/q.zip");
    const QString sha = QString(64, QLatin1Char('a'));
    struct Ca {
        const char* ten;
        Reply traLoi;
        QString tuTay;  // expected status after a manual run; an automatic run leaves the line alone
    };
    const QList<Ca> ca{
        {"same version", Reply::json(200, QJsonObject{{"phienBan", "2.0.2"}, {"url", url}, {"sha256", sha}}), latest},
        {"older version", Reply::json(200, QJsonObject{{"phienBan", "1.9"}, {"url", url}, {"sha256", sha}}), latest},
        {"63-character digest",
         Reply::json(200, QJsonObject{{"phienBan", "2.1.0"}, {"url", url}, {"sha256", sha.left(63)}}), none},
        {"no address", Reply::json(200, QJsonObject{{"phienBan", "2.1.0"}, {"sha256", sha}}), none},
        {"address not a text", Reply::json(200, QJsonObject{{"phienBan", "2.1.0"}, {"url", 7}, {"sha256", sha}}), none},
        {"version with letters",
         Reply::json(200, QJsonObject{{"phienBan", "9.0.0-beta"}, {"url", url}, {"sha256", sha}}), none},
        {"version with trailing text",
         Reply::json(200, QJsonObject{{"phienBan", "3.0.0 ; rm -rf /"}, {"url", url}, {"sha256", sha}}), none},
        {"file address",
         Reply::json(200, QJsonObject{{"phienBan", "2.1.0"}, {"url", "file:///etc/passwd"}, {"sha256", sha}}), none},
        {"ftp address",
         Reply::json(200, QJsonObject{{"phienBan", "2.1.0"}, {"url", "ftp://127.0.0.1/q.zip"}, {"sha256", sha}}), none},
        {"404", Reply::json(404, QJsonObject{{"error", "not found"}}), none},
        {"500 with an offer", Reply::json(500, QJsonObject{{"phienBan", "9.0.0"}, {"url", url}, {"sha256", sha}}),
         none},
        {"JSON array", Reply::raw(200, "[1, 2]", "application/json"), none},
        {"JSON number", Reply::raw(200, "42", "application/json"), none},
        {"JSON text", Reply::raw(200, "\"2.1.0\"", "application/json"), none},
    };
    for (const Ca& c : ca) {
        for (const bool tuTay : {true, false}) {
            fake.clearRoutes();
            auto cn = taoCapNhat(chuongTrinh);
            // An earlier failure's text, which an automatic run that finds nothing keeps.
            fake.reply("GET", QStringLiteral("/api/quorvel-mac"), Reply::drops());
            // This run's connection is dropped, which leaves a failure text on the line. Without
            // it the line would start empty, and an automatic run that wrongly cleared it would go
            // unnoticed.
            testsupport::syncWait(cn->kiem(true));
            const QString truoc = cn->trangThai();
            ASSERT_TRUE(truoc.startsWith(QStringLiteral("Update failed: ")));

            fake.reply("GET", QStringLiteral("/api/quorvel-mac"), c.traLoi);
            const bool ketQua = testsupport::syncWait(cn->kiem(tuTay));
            EXPECT_FALSE(ketQua) << c.ten;
            // The same reply is judged by who asked: a manual run always gets an answer, an
            // automatic one must leave the earlier text as it was.
            EXPECT_EQ(cn->trangThai(), tuTay ? c.tuTay : truoc) << c.ten << (tuTay ? " (manual)" : " (automatic)");
            EXPECT_FALSE(cn->dangTai()) << c.ten;
        }
    }
    EXPECT_EQ(soLanTai(), 0);
    EXPECT_FALSE(QDir(tam.filePath(QStringLiteral("work"))).exists());
    const auto yc = fake.requests("GET", QStringLiteral("/api/quorvel-mac"));
    ASSERT_FALSE(yc.isEmpty());
    EXPECT_EQ(yc.first().header("user-agent"), "Quorvel-mac/2.0.2");
    // The check goes out without credentials.
    EXPECT_FALSE(yc.first().hasHeader("authorization"));
}

// Unlike a run that finds nothing new, a check that fails writes its reason even when it was
// automatic. A reply that is not JSON at all is such a failure, while valid JSON of the wrong
// shape only means no update.
TEST_F(CapNhatKiem, FailuresOfTheCheckShowTheFailurePrefixForEveryRun) {
    for (const bool tuTay : {true, false}) {
        auto cn = taoCapNhat(chuongTrinh);
        fake.reply("GET", QStringLiteral("/api/quorvel-mac"), Reply::raw(200, "<html>not json", "text/html"));
        EXPECT_FALSE(testsupport::syncWait(cn->kiem(tuTay)));
        EXPECT_TRUE(cn->trangThai().startsWith(QStringLiteral("Update failed: "))) << cn->trangThai().toStdString();

        fake.reply("GET", QStringLiteral("/api/quorvel-mac"), Reply::drops());
        // A new updater starts with no status, so the prefix seen below cannot be left over from
        // the failure before.
        cn = taoCapNhat(chuongTrinh);
        EXPECT_FALSE(testsupport::syncWait(cn->kiem(tuTay)));
        EXPECT_TRUE(cn->trangThai().startsWith(QStringLiteral("Update failed: "))) << cn->trangThai().toStdString();
        // Some reason must follow the prefix.
        EXPECT_GT(cn->trangThai().size(), QStringLiteral("Update failed: ").size());

        // A whole offer, then the connection closes before the announced body has ended.
        const QByteArray deNghiDu = QJsonDocument(deNghiHopLe(QStringLiteral("2.1.0"))).toJson(QJsonDocument::Compact);
        // The padding is white space, which JSON allows, and the cut falls right after the offer.
        // The bytes received therefore parse as a whole, newer offer, and only the 64 missing from
        // the announced length show that the reply is broken.
        Reply dut = Reply::raw(200, deNghiDu + QByteArray(64, ' '), "application/json");
        dut.cutBodyAt = deNghiDu.size();
        dut.drop = true;
        fake.reply("GET", QStringLiteral("/api/quorvel-mac"), dut);
        cn = taoCapNhat(chuongTrinh);
        EXPECT_FALSE(testsupport::syncWait(cn->kiem(tuTay)));
        EXPECT_TRUE(cn->trangThai().startsWith(QStringLiteral("Update failed: "))) << cn->trangThai().toStdString();
        EXPECT_FALSE(cn->dangTai());
    }
    EXPECT_EQ(soLanTai(), 0);

    // The bracket is never closed, so this is no valid address. The check must fail before any
    // request is sent, which the unchanged request count shows.
    qputenv("BRISNEL_TEVRIK_URL", "http://[bad");
    auto cn = taoCapNhat(chuongTrinh);
    const int truoc = fake.requestCount();
    EXPECT_FALSE(testsupport::syncWait(cn->kiem(true)));
    EXPECT_TRUE(cn->trangThai().startsWith(QStringLiteral("Update failed: "))) << cn->trangThai().toStdString();
    EXPECT_EQ(fake.requestCount(), truoc);
}

// The offer is newer and well formed, so the program's place is the one thing that stops the
// update. Both kinds of run say so, since the user has to act.
TEST_F(CapNhatKiem, ACopyOutsideABundleIsToldToMoveWithoutDownloading) {
    const QString loose = tam.filePath(QStringLiteral("loose/quorvel"));
    testsupport::ghiTep(loose, "#!/bin/sh\n", true);
    deNghi(deNghiHopLe(QStringLiteral("2.1.0")));
    for (const bool tuTay : {true, false}) {
        auto cn = taoCapNhat(loose);
        EXPECT_FALSE(testsupport::syncWait(cn->kiem(tuTay)));
        EXPECT_EQ(cn->trangThai(), QStringLiteral("Version 2.1.0 is out. Move Quorvel into your Applications folder, "
                                                  "then check again to auto-update."));
        EXPECT_FALSE(cn->dangTai());
    }
    EXPECT_EQ(soLanTai(), 0);
}

TEST_F(CapNhatKiem, AnUppercaseDigestIsAcceptedAndTheDownloadStarts) {
    QJsonObject o = deNghiHopLe(QStringLiteral("2.0.10"));
    const QByteArray zip = "not really a zip";
    // toHex() gives lowercase, so the offer's digest differs from it in case alone and the
    // comparison must ignore case.
    o["sha256"] = QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex().toUpper());
    deNghi(o);
    fake.reply("GET", QStringLiteral("/tai/q.zip"), Reply::raw(200, zip));
    auto cn = taoCapNhat(chuongTrinh);
    // Both recorders are connected before the run starts, as its first signals would otherwise be
    // missed. Each reads the value at the moment of the signal, so the lists below also fail on a
    // repeated or a missing change.
    QStringList daThay;
    QObject::connect(cn.get(), &CapNhat::trangThaiDoi, [&] { daThay << cn->trangThai(); });
    QList<bool> taiThay;
    QObject::connect(cn.get(), &CapNhat::dangTaiDoi, [&] { taiThay << cn->dangTai(); });

    // 2.0.10 is newer than the running 2.0.2 by number, though not as text. The result is still
    // false, because the unpacker refuses the archive.
    EXPECT_FALSE(testsupport::syncWait(cn->kiem(false)));
    EXPECT_EQ(soLanTai(), 1);
    EXPECT_EQ(fake.requests("GET", QStringLiteral("/tai/q.zip")).first().header("user-agent"), "Quorvel-mac/2.0.2");
    // The digest matched, so the archive reached the unpacker (which refuses it).
    EXPECT_EQ(giaiNen->calls.load(), 1);
    EXPECT_EQ(daThay, (QStringList{QStringLiteral("Downloading 2.0.10…"), QStringLiteral("Update failed (zip)")}));
    EXPECT_EQ(taiThay, (QList<bool>{true, false}));
    // The refused archive is not kept.
    EXPECT_FALSE(QFile::exists(tam.filePath(QStringLiteral("work/Quorvel-mac-2.0.10.zip"))));
}

// One updater goes through all three outcomes, so each manual run must also replace the text of
// the run before it.
TEST_F(CapNhatKiem, TextsFollowTheLanguageInForceWhenSet) {
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    deNghi(deNghiHopLe(QStringLiteral("2.0.2")));
    auto cn = taoCapNhat(chuongTrinh);
    testsupport::syncWait(cn->kiem(true));
    EXPECT_EQ(cn->trangThai(), QStringLiteral("Đang là bản mới nhất."));
    fake.reply("GET", QStringLiteral("/api/quorvel-mac"), Reply::json(404, QJsonObject{}));
    testsupport::syncWait(cn->kiem(true));
    EXPECT_EQ(cn->trangThai(), QStringLiteral("Chưa có bản mới."));
    fake.reply("GET", QStringLiteral("/api/quorvel-mac"), Reply::drops());
    testsupport::syncWait(cn->kiem(true));
    EXPECT_TRUE(cn->trangThai().startsWith(QStringLiteral("Không cập nhật được: ")));
}

TEST_F(CapNhatKiem, ARunStartedWhileAnotherIsInProgressChangesNothing) {
    // First while the check waits for its reply, then while the archive is downloading.
    fake.reply("GET", QStringLiteral("/api/quorvel-mac"),
               Reply::json(200, deNghiHopLe(QStringLiteral("2.1.0"))).after(400));
    // Each reply is held back 400 ms, which keeps its stage open long enough for a second run to
    // be started in it.
    fake.reply("GET", QStringLiteral("/tai/q.zip"), Reply::raw(200, "zip").after(400));
    auto cn = taoCapNhat(chuongTrinh);
    auto tuDong = cn->kiem(false);
    // Once the server has the request, the first run is surely under way and waiting for its
    // reply.
    ASSERT_TRUE(fake.waitForRequests(1));
    // The second run has to end within 100 ms, well before the 400 ms reply, so it is turned away
    // at once and does not wait for the first. Even though it is manual, it leaves the status
    // empty.
    EXPECT_FALSE(testsupport::syncWait(cn->kiem(true), 100));
    EXPECT_EQ(cn->trangThai(), QString());

    ASSERT_TRUE(testsupport::spinUntil([&] { return soLanTai() == 1; }));
    EXPECT_TRUE(cn->dangTai());
    EXPECT_FALSE(testsupport::syncWait(cn->kiem(true), 100));
    EXPECT_EQ(cn->trangThai(), QStringLiteral("Downloading 2.1.0…"));

    EXPECT_FALSE(testsupport::syncWait(std::move(tuDong)));
    // The first run goes on undisturbed to its own end: "zip" does not hash to 64 times 'a', so
    // the archive is dropped.
    EXPECT_EQ(cn->trangThai(), QStringLiteral("The downloaded file didn't match, skipped."));
    // One request of each kind in total: neither refused run sent anything.
    EXPECT_EQ(fake.requests("GET", QStringLiteral("/api/quorvel-mac")).size(), 1);
    EXPECT_EQ(soLanTai(), 1);
}

TEST_F(CapNhatKiem, TheMainThreadKeepsRunningWhileTheArchiveIsWorkedOn) {
    const QByteArray zip = "archive";
    QJsonObject o = deNghiHopLe(QStringLiteral("2.1.0"));
    // The digest has to be the real one, or the archive would be dropped before the unpacker and
    // its delay were reached.
    o["sha256"] = QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex());
    deNghi(o);
    fake.reply("GET", QStringLiteral("/tai/q.zip"), Reply::raw(200, zip));
    giaiNen->delayMs = 500;
    auto cn = taoCapNhat(chuongTrinh);
    int nhip = 0;
    QTimer dongHo;
    // The timer fires from the main thread's event loop, so `nhip` counts how often that loop got
    // to run. At 10 ms a tick, the 500 ms of unpacking leave room for about 50; asking for 10
    // allows for a slow machine.
    QObject::connect(&dongHo, &QTimer::timeout, [&] { ++nhip; });
    dongHo.start(10);
    EXPECT_FALSE(testsupport::syncWait(cn->kiem(true)));
    EXPECT_EQ(giaiNen->calls.load(), 1);
    // A blocked main thread would have let the timer fire once at most while the unpacker slept.
    EXPECT_GE(nhip, 10);
}
