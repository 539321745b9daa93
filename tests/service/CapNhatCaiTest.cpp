// From the downloaded archive to the running new copy: digest, unpack, signature, swap, relaunch.
#include "service/CapNhat.h"

#include "core/NgonNgu.h"
#include "platform/linux/Ed25519CodeSignature.h"
#include "platform/linux/LibarchiveUnpacker.h"
#include "support/FakeVelmora.h"
#include "support/GoiCapNhat.h"
#include "support/SyncWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::FakeVelmora;
using testsupport::MucZip;
using Reply = FakeVelmora::Reply;

namespace {

QByteArray doc(const QString& duongDan) {
    QFile f(duongDan);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sha(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// Whether the swap script is inside its wait for the program to end: one of its pauses runs.
bool kichBanDangCho(const QString& kichBan) {
    // The script's shell lives through the whole wait, so a slow look through /proc still finds
    // it; each `sleep` lives half a second, so it is looked for among the shell's children only.
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!doc(proc.filePath(pid + QStringLiteral("/cmdline"))).split('\0').contains(kichBan.toUtf8())) continue;
        const QByteArray con = doc(proc.filePath(pid + QStringLiteral("/task/") + pid + QStringLiteral("/children")));
        for (const QByteArray& c : con.split(' '))
            if (!c.isEmpty() &&
                doc(proc.filePath(QString::fromLatin1(c) + QStringLiteral("/cmdline"))).startsWith("sleep"))
                return true;
    }
    return false;
}

}  // namespace

class CapNhatCai : public ::testing::Test {
protected:
    void SetUp() override {
        NgonNgu::datCaiDat(QStringLiteral("en"));
        fake.useAsService();
        // A place whose name the shell would misread if it were not quoted.
        dangChay = tam.filePath(QStringLiteral("Ứng dụng \"$HOME\" `x` 'y'/Quorvel.app"));
        chuongTrinh = dangChay + QStringLiteral("/bin/quorvel");
        dauVet = tam.filePath(QStringLiteral("dau-vet.txt"));
        testsupport::ghiTep(chuongTrinh, chuongTrinhGia("cu"), true);
        thuMuc = tam.filePath(QStringLiteral("work"));
    }
    void TearDown() override {
        if (choTat.state() != QProcess::NotRunning) {
            choTat.kill();
            choTat.waitForFinished();
        }
        NgonNgu::datCaiDat(QStringLiteral("auto"));
    }

    // A stand-in for the program: it notes which copy was started.
    QByteArray chuongTrinhGia(const char* ten) const {
        return "#!/bin/sh\necho " + QByteArray(ten) + " >> " + CapNhat::trichDan(dauVet).toUtf8() + "\n";
    }

    // A new copy in its own folder below `nguon`, signed by `ky` unless it is null.
    QString banMoi(const QString& nguon, const testsupport::KhoaKy* ky) {
        const QString b = nguon + QStringLiteral("/Quorvel.app");
        testsupport::ghiTep(b + QStringLiteral("/bin/quorvel"), chuongTrinhGia("moi"), true);
        testsupport::ghiTep(b + QStringLiteral("/lib/libq.so.1.2"), "library");
        QFile::link(QStringLiteral("libq.so.1.2"), b + QStringLiteral("/lib/libq.so.1"));
        if (ky) {
            EXPECT_TRUE(ky->kyThuMuc(b));
        }
        return b;
    }

    void phucVu(const QByteArray& zip, const QString& digest, int maTai = 200) {
        fake.reply("GET", QStringLiteral("/api/quorvel-mac"),
                   Reply::json(200, QJsonObject{{"phienBan", "2.1.0"},
                                                {"url", fake.url() + QStringLiteral("/tai/q.zip")},
                                                {"sha256", digest}}));
        fake.reply("GET", QStringLiteral("/tai/q.zip"), Reply::raw(maTai, zip));
    }

    std::unique_ptr<CapNhat> taoCapNhat(std::shared_ptr<const CodeSignature> chuKy, qint64 pid = 0) {
        CapNhat::MoiTruong mt;
        mt.chuongTrinh = chuongTrinh;
        mt.pid = pid;
        mt.thoat = [this] { ++thoat; };
        mt.chuKy = std::move(chuKy);
        mt.giaiNen = std::make_shared<LibarchiveUnpacker>();
        mt.thuMuc = thuMuc;
        mt.toiDaTai = toiDaTai;
        mt.hanTaiMs = hanTaiMs;
        return std::make_unique<CapNhat>(mt);
    }
    std::shared_ptr<const CodeSignature> theoKhoa(const QByteArray& k) {
        return std::make_shared<Ed25519CodeSignature>(k);
    }

    // A process that plays the running program: the swap waits for it to end.
    qint64 chayThay() {
        choTat.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        EXPECT_TRUE(choTat.waitForStarted());
        return choTat.processId();
    }

    QTemporaryDir tam;
    FakeVelmora fake;
    testsupport::KhoaKy khoa;
    QString dangChay, chuongTrinh, dauVet, thuMuc;
    QProcess choTat;
    int thoat = 0;
    qint64 toiDaTai = 256 << 20;
    int hanTaiMs = 600'000;
};

TEST_F(CapNhatCai, EveryFaultyReleaseIsRefusedWithItsStatusLine) {
    testsupport::KhoaKy khac;
    const QString hopLe = banMoi(tam.filePath(QStringLiteral("hop-le")), &khoa);
    const QByteArray zipHopLe = testsupport::taoZip(tam.filePath(QStringLiteral("hop-le")));

    const QString sua = banMoi(tam.filePath(QStringLiteral("sua")), &khoa);
    testsupport::ghiTep(sua + QStringLiteral("/lib/libq.so.1.2"), "changed after signing");
    const QString themTep = banMoi(tam.filePath(QStringLiteral("them")), &khoa);
    testsupport::ghiTep(themTep + QStringLiteral("/bin/extra"), "added after signing", true);
    banMoi(tam.filePath(QStringLiteral("chua-ky")), nullptr);
    banMoi(tam.filePath(QStringLiteral("khoa-khac")), &khac);
    banMoi(tam.filePath(QStringLiteral("sau/hon")), &khoa);
    banMoi(tam.filePath(QStringLiteral("hai")), &khoa);
    testsupport::ghiTep(tam.filePath(QStringLiteral("hai/Khac.app/bin/quorvel")), "#!/bin/sh\n", true);
    const QString thieu = tam.filePath(QStringLiteral("thieu/Quorvel.app"));
    testsupport::ghiTep(thieu + QStringLiteral("/quorvel"), chuongTrinhGia("moi"), true);
    khoa.kyThuMuc(thieu);

    QString motKyTu = sha(zipHopLe);
    motKyTu[10] = motKyTu[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');

    const QString http = QStringLiteral("Update failed (HTTP)");
    const QString zip = QStringLiteral("Update failed (zip)");
    const QString app = QStringLiteral("Update failed (app)");
    const QString khongKhop = QStringLiteral("The downloaded file didn't match, skipped.");
    const QString saiKy = QStringLiteral("The downloaded build isn't signed by Brisnel, skipped.");
    struct Ca {
        const char* ten;
        QByteArray zip;
        int maTai = 200;
        QString digest;          // empty: the archive's own
        bool khongKhoa = false;  // this copy was built without a key
        QString trangThai;
    };
    const auto tu = [&](const char* thu) { return testsupport::taoZip(tam.filePath(QString::fromUtf8(thu))); };
    const QList<Ca> ca{
        {"download answered 404", zipHopLe, 404, {}, false, http},
        {"digest differs in one character", zipHopLe, 200, motKyTu, false, khongKhop},
        {"not a zip archive", "PK but not really", 200, {}, false, zip},
        {"entry climbing out",
         testsupport::taoZip({}, {{"Quorvel.app/../../evil.txt", MucZip::Loai::Tep, "x"}}),
         200,
         {},
         false,
         zip},
        {"no bundle at the top", tu("sau"), 200, {}, false, app},
        {"two bundles", tu("hai"), 200, {}, false, app},
        {"bundle without the program", tu("thieu"), 200, {}, false, app},
        {"unsigned", tu("chua-ky"), 200, {}, false, saiKy},
        {"signed by another key", tu("khoa-khac"), 200, {}, false, saiKy},
        {"file changed after signing", tu("sua"), 200, {}, false, saiKy},
        {"file added after signing", tu("them"), 200, {}, false, saiKy},
        {"a build without a key", zipHopLe, 200, {}, true, saiKy},
        // A right bundle beside a link whose name is not UTF-8, leading out by itself or through
        // another link.
        {"link named by a byte that is not UTF-8",
         testsupport::taoZip(tam.filePath(QStringLiteral("hop-le")),
                             testsupport::chuoiLink({{"Quorvel.app/a/\377", "../../../../../../../../../../OUTSIDE"}}),
                             testsupport::TenZip::khongDanhDau),
         200,
         {},
         false,
         zip},
        {"chain through such a name",
         testsupport::taoZip(
             tam.filePath(QStringLiteral("hop-le")),
             testsupport::chuoiLink({{"Quorvel.app/a/\377", "../.."}, {"Quorvel.app/l", "a/\377/../.."}}),
             testsupport::TenZip::khongDanhDau),
         200,
         {},
         false,
         zip},
    };
    for (const Ca& c : ca) {
        fake.clearRoutes();
        phucVu(c.zip, c.digest.isEmpty() ? sha(c.zip) : c.digest, c.maTai);
        auto cn = taoCapNhat(theoKhoa(c.khongKhoa ? QByteArray() : khoa.congKhai()));
        EXPECT_FALSE(testsupport::syncWait(cn->kiem(true))) << c.ten;
        EXPECT_EQ(cn->trangThai(), c.trangThai) << c.ten;
        EXPECT_FALSE(cn->dangTai()) << c.ten;
        EXPECT_FALSE(QFile::exists(thuMuc + QStringLiteral("/capnhat.sh"))) << c.ten;
        if (c.trangThai == khongKhop) {
            EXPECT_FALSE(QFile::exists(thuMuc + QStringLiteral("/bung"))) << c.ten;
        }
        // Nothing of the failed run stays: no archive, no partial download, no unpacked files.
        EXPECT_FALSE(QFileInfo::exists(thuMuc)) << c.ten;
        EXPECT_FALSE(QFile::exists(tam.filePath(QStringLiteral("evil.txt"))));
        EXPECT_FALSE(QFile::exists(thuMuc + QStringLiteral("/evil.txt")));
    }
    EXPECT_EQ(thoat, 0);
    EXPECT_TRUE(doc(chuongTrinh).contains("echo cu"));
    EXPECT_TRUE(QFile::exists(hopLe));
}

// What an earlier run left in the work folder goes with the next run, whatever its names, however
// deep, and with folders its owner may not write to.
TEST_F(CapNhatCai, AWorkFolderLeftBehindIsEmptiedWhateverItHolds) {
    const QByteArray w = QFile::encodeName(thuMuc);
    const auto thuMucCon = [](const QByteArray& p) { ASSERT_EQ(::mkdir(p.constData(), 0755), 0) << p.constData(); };
    for (const char* p : {"", "/bung", "/bung/Quorvel.app", "/bung/Quorvel.app/a", "/\376", "/khoa", "/sau"})
        thuMucCon(w + p);
    ASSERT_EQ(::symlink("../../../../../../../../../../OUTSIDE", (w + "/bung/Quorvel.app/a/\377").constData()), 0);
    testsupport::taoTepRong(w + "/\376/\377");
    testsupport::taoTepRong(w + "/\xef\xbb\xbfx");
    testsupport::taoTepRong(w + "/khoa/f");
    ::chmod((w + "/khoa").constData(), 0500);
    // Deeper than a path can name.
    int fd = ::open((w + "/sau").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < 2100 && fd >= 0; ++i) {
        ::mkdirat(fd, "d", 0755);
        const int con = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = con;
    }
    ASSERT_GE(fd, 0);
    testsupport::taoTepRong("\377", fd);
    ::close(fd);

    banMoi(tam.filePath(QStringLiteral("nguon")), &khoa);
    const QByteArray zip = testsupport::taoZip(tam.filePath(QStringLiteral("nguon")));
    phucVu(zip, QString(64, u'0'));
    auto cn = taoCapNhat(theoKhoa(khoa.congKhai()));
    EXPECT_FALSE(testsupport::syncWait(cn->kiem(true)));
    EXPECT_EQ(cn->trangThai(), QStringLiteral("The downloaded file didn't match, skipped."));
    struct stat st {};
    EXPECT_NE(::lstat(w.constData(), &st), 0) << testsupport::tenTrenDia(thuMuc).join(' ').left(200).constData();
}

// A work folder that cannot be emptied stops the update, and the status line says that, not that
// the folder cannot be made.
TEST_F(CapNhatCai, AWorkFolderThatCannotBeEmptiedSaysSo) {
    const QByteArray w = QFile::encodeName(thuMuc);
    ASSERT_EQ(::mkdir(w.constData(), 0755), 0);
    testsupport::taoTepRong(w + "/giu");
    // The file system keeps an immutable file from whoever asks, root included.
    const int fd = ::open((w + "/giu").constData(), O_RDONLY | O_CLOEXEC);
    int co = 0;
    if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &co) != 0 ||
        (co |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &co)) != 0) {
        if (fd >= 0) ::close(fd);
        GTEST_SKIP() << "no immutable file can be made here";
    }
    phucVu("khong can", QString(64, u'0'));
    auto cn = taoCapNhat(theoKhoa(khoa.congKhai()));
    EXPECT_FALSE(testsupport::syncWait(cn->kiem(true)));
    EXPECT_EQ(cn->trangThai(), QStringLiteral("Update failed: cannot empty the folder ") + thuMuc);
    EXPECT_FALSE(cn->dangTai());
    co &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &co);
    ::close(fd);
}

// Hosts that send without end, too much, too slowly, or an archive that unpacks without end:
// each run stops at its cap or deadline and leaves nothing on disk.
TEST_F(CapNhatCai, BoundlessDownloadsAndArchivesStopAtTheirCapsAndLeaveNothing) {
    toiDaTai = 1 << 20;
    // 100 MiB of zeros packs into a few hundred kB; its digest is right.
    const QByteArray bom =
        testsupport::taoZip({}, {{"Quorvel.app/", MucZip::Loai::ThuMuc, {}},
                                 {"Quorvel.app/bin/quorvel", MucZip::Loai::Tep, QByteArray(100 << 20, '\0'), 0755}});
    ASSERT_LT(bom.size(), 2 << 20);
    const QString quaLon = QStringLiteral("Update failed: the download is larger than allowed");
    struct Ca {
        const char* ten;
        Reply tai;
        QString digest;
        QString trangThai;
        int hanMs;  // the download's whole time: short only where it must end the run
    };
    const QList<Ca> ca{
        {"endless", Reply::streams(64 << 10, 1), QString(64, u'a'), quaLon, 60'000},
        {"states more than the cap", Reply::raw(200, QByteArray(3 << 20, 'x')), QString(64, u'a'), quaLon, 60'000},
        {"trickles past the deadline", Reply::streams(1, 100), QString(64, u'a'),
         QStringLiteral("Update failed: The request timed out."), 1500},
        {"unpacks past its share", Reply::raw(200, bom), sha(bom), QStringLiteral("Update failed (zip)"), 60'000},
    };
    for (const Ca& c : ca) {
        hanTaiMs = c.hanMs;
        fake.clearRoutes();
        fake.reply("GET", QStringLiteral("/api/quorvel-mac"),
                   Reply::json(200, QJsonObject{{"phienBan", "2.1.0"},
                                                {"url", fake.url() + QStringLiteral("/tai/q.zip")},
                                                {"sha256", c.digest}}));
        fake.reply("GET", QStringLiteral("/tai/q.zip"), c.tai);
        auto cn = taoCapNhat(theoKhoa(khoa.congKhai()));
        EXPECT_FALSE(testsupport::syncWait(cn->kiem(true), 90'000)) << c.ten;
        EXPECT_EQ(cn->trangThai(), c.trangThai) << c.ten;
        EXPECT_FALSE(cn->dangTai()) << c.ten;
        EXPECT_FALSE(QFileInfo::exists(thuMuc)) << c.ten;
    }
    EXPECT_EQ(thoat, 0);
}

TEST_F(CapNhatCai, ASignedReleaseReplacesTheCopyAndStartsIt) {
    banMoi(tam.filePath(QStringLiteral("nguon")), &khoa);
    const QByteArray zip = testsupport::taoZip(tam.filePath(QStringLiteral("nguon")));
    phucVu(zip, sha(zip).toUpper());
    auto cn = taoCapNhat(theoKhoa(khoa.congKhai()), chayThay());

    EXPECT_TRUE(testsupport::syncWait(cn->kiem(false)));
    EXPECT_EQ(thoat, 1);
    EXPECT_FALSE(cn->dangTai());
    EXPECT_EQ(cn->trangThai(), QStringLiteral("Downloaded 2.1.0, relaunching…"));
    const QByteArray kichBan = doc(thuMuc + QStringLiteral("/capnhat.sh"));
    EXPECT_TRUE(kichBan.startsWith("#!/bin/sh\n# Quorvel tự cập nhật 2.1.0: chờ app thoát, thay bundle, mở lại.\n"));

    // Nothing moves while the program is still running: the script is seen waiting for it.
    ASSERT_TRUE(testsupport::spinUntil([&] { return kichBanDangCho(thuMuc + QStringLiteral("/capnhat.sh")); }, 60000));
    EXPECT_TRUE(doc(chuongTrinh).contains("echo cu"));
    choTat.terminate();

    ASSERT_TRUE(testsupport::spinUntil([&] { return doc(dauVet) == "moi\n"; }, 20000)) << doc(dauVet).constData();
    EXPECT_TRUE(doc(chuongTrinh).contains("echo moi"));
    EXPECT_EQ(doc(dangChay + QStringLiteral("/lib/libq.so.1")), "library");
    EXPECT_TRUE(testsupport::spinUntil([&] { return !QFile::exists(thuMuc + QStringLiteral("/capnhat.sh")); }));
    EXPECT_FALSE(QFile::exists(thuMuc + QStringLiteral("/Quorvel-mac-2.1.0.zip")));
    EXPECT_FALSE(QFile::exists(thuMuc + QStringLiteral("/bung")));
    EXPECT_FALSE(QFile::exists(thuMuc + QStringLiteral("/cu.app")));
}

TEST_F(CapNhatCai, ASwapThatFailsPutsTheOldCopyBackAndStartsIt) {
    banMoi(tam.filePath(QStringLiteral("nguon")), &khoa);
    const QByteArray zip = testsupport::taoZip(tam.filePath(QStringLiteral("nguon")));
    phucVu(zip, sha(zip));
    auto cn = taoCapNhat(theoKhoa(khoa.congKhai()), chayThay());
    ASSERT_TRUE(testsupport::syncWait(cn->kiem(true)));

    // The new copy disappears before the script can move it into place.
    ASSERT_TRUE(QDir(thuMuc + QStringLiteral("/bung/Quorvel.app")).removeRecursively());
    choTat.terminate();

    ASSERT_TRUE(testsupport::spinUntil([&] { return doc(dauVet) == "cu\n"; }, 20000)) << doc(dauVet).constData();
    EXPECT_TRUE(doc(chuongTrinh).contains("echo cu"));
    EXPECT_FALSE(QFile::exists(thuMuc + QStringLiteral("/cu.app")));
    EXPECT_TRUE(QFile::exists(thuMuc + QStringLiteral("/capnhat.sh")));
}
