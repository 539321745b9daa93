// The updater's tools: file digest, shell quoting, the swap script on its own, the signature
// check and the unpacker's refusals.
#include "service/CapNhat.h"

#include "platform/FileTree.h"
#include "platform/linux/Ed25519CodeSignature.h"
#include "platform/linux/LibarchiveUnpacker.h"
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
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <functional>
#include <stdexcept>

using testsupport::MucZip;

namespace {

// An absent file and an empty one both read as empty bytes, so callers can poll a file that
// another process has yet to write.
QByteArray doc(const QString& duongDan) {
    QFile f(duongDan);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a shell script text; returns its exit status.
int chaySh(const QString& tep, const QString& noiDung) {
    // The file is passed to /bin/sh as an argument, so it needs no execute permission of its own.
    testsupport::ghiTep(tep, noiDung.toUtf8());
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {tep});
    // A shell's exit status lies between 0 and 255, so -2 cannot be mistaken for one. It covers a
    // shell that never started as well as one still running after 30 seconds, which is killed when
    // `p` is destroyed.
    if (!p.waitForFinished(30000)) return -2;
    return p.exitCode();
}

}  // namespace

// The digest is checked against a known value for a tiny file, then against Qt's one-shot hash for
// a file of 3 MiB and 17 bytes, where a lost tail or a badly joined chunk would show.
TEST(CapNhatSha256, HashesInChunksAndFailsOnAMissingFile) {
    QTemporaryDir tam;
    testsupport::ghiTep(tam.filePath(QStringLiteral("abc")), "abc");
    EXPECT_EQ(CapNhat::sha256(tam.filePath(QStringLiteral("abc"))),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    // Larger than one chunk, and not a whole number of chunks.
    QByteArray lon(3 * (1 << 20) + 17, '\0');
    // The pattern repeats every 251 bytes, which does not divide 1 MiB, so each chunk starts at
    // another phase: byte 0 is 0, while byte 1048576 is 149 * 31 % 251 = 101. Chunks hashed twice
    // or out of order therefore change the digest.
    for (qsizetype i = 0; i < lon.size(); ++i) lon[i] = static_cast<char>(i * 31 % 251);
    testsupport::ghiTep(tam.filePath(QStringLiteral("lon")), lon);
    EXPECT_EQ(CapNhat::sha256(tam.filePath(QStringLiteral("lon"))),
              QString::fromLatin1(QCryptographicHash::hash(lon, QCryptographicHash::Sha256).toHex()));

    // A file that cannot be read has to throw, not yield an empty string or the digest of no
    // bytes, either of which a caller could take for a result.
    EXPECT_THROW(CapNhat::sha256(tam.filePath(QStringLiteral("khong-co"))), std::runtime_error);
}

// Quoting is judged by a real shell: each path goes through `trichDan` into a command, and what
// the command prints must equal the path.
TEST(CapNhatTrichDan, TheShellReadsEveryPathLiterally) {
    QTemporaryDir tam;
    // Between them these hold spaces, both kinds of quote, expansions, globs, a backslash, a
    // newline and a comment sign. The entry made of two single quotes must come back as two
    // characters, not vanish as an empty word.
    const QStringList duongDan{
        QStringLiteral("/a b/c"),      QStringLiteral("/it's/here"),   QStringLiteral("/\"q\"/$HOME/`id`"),
        QStringLiteral("/x\\y/*?[a]"), QStringLiteral("/dòng\nmới"),   QStringLiteral("/'; rm -rf / #"),
        QStringLiteral("''"),          QStringLiteral("/$(echo hi)!"),
    };
    for (const QString& p : duongDan) {
        const QString ra = tam.filePath(QStringLiteral("ra"));
        // `printf %s` adds no newline and leaves backslashes in its argument alone, so the output
        // can be compared byte for byte. The output path is quoted by the same function, and `>`
        // empties the file left by the previous pass.
        ASSERT_EQ(chaySh(tam.filePath(QStringLiteral("t.sh")), QStringLiteral("printf %s ") + CapNhat::trichDan(p) +
                                                                   QStringLiteral(" > ") + CapNhat::trichDan(ra)),
                  0);
        EXPECT_EQ(QString::fromUtf8(doc(ra)), p);
    }
}

TEST(CapNhatKichBan, HasTheWaitAndSwapLines) {
    CapNhat::KichBan k;
    k.phienBan = QStringLiteral("2.1.0");
    k.pid = 4242;
    k.cu = QStringLiteral("/w/cu.app");
    k.bundle = QStringLiteral("/A/Quorvel.app");
    k.moi = QStringLiteral("/w/bung/Quorvel.app");
    k.chuongTrinh = QStringLiteral("/A/Quorvel.app/quorvel");
    k.luuTru = QStringLiteral("/w/Quorvel-mac-2.1.0.zip");
    k.bung = QStringLiteral("/w/bung");
    const QStringList dong = CapNhat::kichBan(k).split(QLatin1Char('\n'));
    // Eight lines and no newline at the end: a closing newline would make `split` return a ninth,
    // empty element.
    ASSERT_EQ(dong.size(), 8);
    EXPECT_EQ(dong[0], QStringLiteral("#!/bin/sh"));
    EXPECT_EQ(dong[1], QStringLiteral("# Quorvel tự cập nhật 2.1.0: chờ app thoát, thay bundle, mở lại."));
    // `kill -0` sends no signal and only reports whether the pid can be signalled. With 60 rounds
    // of half a second the wait gives up after about 30 seconds, so a program that hangs cannot
    // hold the script for ever.
    EXPECT_EQ(dong[2],
              QStringLiteral("n=0; while kill -0 4242 2>/dev/null && [ $n -lt 60 ]; do sleep 0.5; n=$((n+1)); done"));
    // A copy set aside by an earlier run is cleared first, because `mv` onto an existing folder
    // would put the bundle inside it instead of giving it that name.
    EXPECT_EQ(dong[3], QStringLiteral("rm -rf '/w/cu.app'"));
    // The script deletes itself through `$0` as its last act, after the archive and the unpacked
    // folder are gone.
    EXPECT_EQ(dong[7], QStringLiteral("rm -f '/w/Quorvel-mac-2.1.0.zip'; rm -rf '/w/bung'; rm -f \"$0\""));
    EXPECT_FALSE(CapNhat::kichBan(k).endsWith(QLatin1Char('\n')));
}

// The move aside is made to fail for real, and the script must then leave the bundle where it was,
// start it, and exit with 1.
TEST(CapNhatKichBan, WhenTheOldCopyCannotBeMovedAsideItIsStartedAgain) {
    QTemporaryDir tam;
    const QString bundle = tam.filePath(QStringLiteral("Quorvel.app"));
    const QString dauVet = tam.filePath(QStringLiteral("dau-vet"));
    testsupport::ghiTep(bundle + QStringLiteral("/quorvel"),
                        "#!/bin/sh\necho cu >> " + CapNhat::trichDan(dauVet).toUtf8() + "\n", true);
    testsupport::ghiTep(tam.filePath(QStringLiteral("bung/Quorvel.app/quorvel")), "#!/bin/sh\necho moi\n", true);
    CapNhat::KichBan k;
    k.phienBan = QStringLiteral("2.1.0");
    // Linux gives out no pid above 4194304, so `kill -0` fails at once and the script goes
    // straight to the swap.
    k.pid = 999999999;                                       // no such process
    k.cu = tam.filePath(QStringLiteral("khong-co/cu.app"));  // its folder is missing: the move fails
    k.bundle = bundle;
    k.moi = tam.filePath(QStringLiteral("bung/Quorvel.app"));
    k.chuongTrinh = bundle + QStringLiteral("/quorvel");
    k.luuTru = tam.filePath(QStringLiteral("q.zip"));
    k.bung = tam.filePath(QStringLiteral("bung"));

    EXPECT_EQ(chaySh(tam.filePath(QStringLiteral("capnhat.sh")), CapNhat::kichBan(k)), 1);
    // The mark is polled for, since the started copy may write it only after the script has
    // returned. Exactly one "cu" line means the old program ran once and the new one did not run.
    EXPECT_TRUE(testsupport::spinUntil([&] { return doc(dauVet) == "cu\n"; })) << doc(dauVet).constData();
    EXPECT_TRUE(QFile::exists(k.moi + QStringLiteral("/quorvel")));
    // The script removes itself only at the end of a full run, so its presence shows that the
    // failure path left before the cleanup line.
    EXPECT_TRUE(QFile::exists(tam.filePath(QStringLiteral("capnhat.sh"))));
}

// Each case signs a fresh bundle, makes one change to it and asks the same verifier again. The
// untouched case proves that the refusals come from the change and not from the setup.
TEST(CapNhatChuKy, OnlyAnUnchangedFolderSignedByTheKeyPasses) {
    QTemporaryDir tam;
    testsupport::KhoaKy khoa;
    testsupport::KhoaKy khac;
    const Ed25519CodeSignature kiem(khoa.congKhai());

    struct Ca {
        const char* ten;
        // Runs between signing and verifying, with the bundle's path.
        std::function<void(const QString&)> doi;  // what happens to the folder after signing
        bool hopLe;
    };
    const QList<Ca> ca{
        {"untouched", [](const QString&) {}, true},
        {"file changed", [](const QString& b) { testsupport::ghiTep(b + "/bin/quorvel", "#!/bin/sh\nevil\n", true); },
         false},
        {"file added", [](const QString& b) { testsupport::ghiTep(b + "/lib/evil.so", "x"); }, false},
        {"file removed", [](const QString& b) { QFile::remove(b + "/lib/libq.so.1.2"); }, false},
        {"empty folder added", [](const QString& b) { QDir().mkpath(b + "/plugins"); }, false},
        {"made executable",
         [](const QString& b) {
             // The bytes stay the same and only the mode differs, so the signed list has to cover
             // the execute bit too.
             QFile::setPermissions(b + "/lib/libq.so.1.2",
                                   QFile::permissions(b + "/lib/libq.so.1.2") | QFileDevice::ExeOwner);
         },
         false},
        {"link retargeted",
         [](const QString& b) {
             // The new target exists and lies inside the bundle, so the link is a permitted one;
             // it is refused only because it differs from the link that was signed.
             QFile::remove(b + "/lib/libq.so.1");
             QFile::link(QStringLiteral("../bin/quorvel"), b + "/lib/libq.so.1");
         },
         false},
        {"signature cut short",
         [](const QString& b) {
             QFile f(b + "/_ChuKy");
             // ReadWrite keeps the existing bytes, where WriteOnly would empty the file first. An
             // Ed25519 signature takes 64 bytes, so 63 is one too few.
             f.open(QIODevice::ReadWrite);
             f.resize(63);
         },
         false},
        {"signed by another key", [&khac](const QString& b) { khac.kyThuMuc(b); }, false},
        {"signature removed", [](const QString& b) { QFile::remove(b + "/_ChuKy"); }, false},
    };
    int i = 0;
    for (const Ca& c : ca) {
        // A numbered folder for each case keeps one change from reaching the next, and leaves
        // folder 0, the untouched bundle, for the key checks after the loop.
        const QString b = tam.filePath(QString::number(i++) + QStringLiteral("/Quorvel.app"));
        testsupport::ghiTep(b + QStringLiteral("/bin/quorvel"), "#!/bin/sh\n", true);
        testsupport::ghiTep(b + QStringLiteral("/lib/libq.so.1.2"), "library");
        QFile::link(QStringLiteral("libq.so.1.2"), b + QStringLiteral("/lib/libq.so.1"));
        ASSERT_TRUE(khoa.kyThuMuc(b));
        c.doi(b);
        EXPECT_EQ(kiem.verify(b), c.hopLe) << c.ten;
    }

    // A copy built without a key, or with a malformed one, trusts nothing.
    const QString b = tam.filePath(QStringLiteral("0/Quorvel.app"));
    // Folder 0 still carries a valid signature, so only the key can cause these two refusals. An
    // Ed25519 public key is 32 bytes; the second verifier gets 31.
    EXPECT_FALSE(Ed25519CodeSignature(QByteArray()).verify(b));
    EXPECT_FALSE(Ed25519CodeSignature(khoa.congKhai().left(31)).verify(b));
}

TEST(CapNhatChuKy, LinksLeavingTheFolderCannotBeSigned) {
    QTemporaryDir tam;
    const QString b = tam.filePath(QStringLiteral("Quorvel.app"));
    testsupport::ghiTep(b + QStringLiteral("/lib/a"), "a");
    // From `lib`, one `..` reaches the bundle and two reach its parent, so `../../x` is already
    // outside. The third target ends like a path into the bundle but starts three levels up, and
    // the matching tail must not help it.
    for (const char* dich : {"/etc/passwd", "../../x", "../../../Quorvel.app/lib/a"}) {
        // `QFile::link` does not replace an existing name, so the previous link has to go first.
        // On the first pass there is nothing to remove.
        QFile::remove(b + QStringLiteral("/lib/l"));
        QFile::link(QString::fromUtf8(dich), b + QStringLiteral("/lib/l"));
        EXPECT_FALSE(Ed25519CodeSignature::manifest(b)) << dich;
    }
    QFile::remove(b + QStringLiteral("/lib/l"));
    // This one goes up to the bundle and down again to `lib/a`. It shows that `..` is allowed as
    // long as the path stays inside.
    QFile::link(QStringLiteral("../lib/./a"), b + QStringLiteral("/lib/l"));
    EXPECT_TRUE(Ed25519CodeSignature::manifest(b));
}

// The manifest lists every name by its bytes: a bundle holding one it cannot write as UTF-8 that
// comes back whole cannot be signed, nor does such a name go unseen.
TEST(CapNhatChuKy, ANameTheManifestCannotListCannotBeSigned) {
    struct Ca {
        const char* ten;
        std::function<void(const QByteArray&)> them;  // given the bundle's path in bytes
    };
    // The bytes \377 and \376 occur nowhere in UTF-8. The byte-order mark is valid UTF-8 but is
    // dropped when decoded, so the name comes back as plain "x" and no longer matches the one on
    // disk.
    const QList<Ca> ca{
        {"file", [&](const QByteArray& b) { testsupport::taoTepRong(b + "/lib/\377"); }},
        {"folder",
         [&](const QByteArray& b) {
             ::mkdir((b + "/\376").constData(), 0755);
             // The file inside has an ordinary name, so the folder's own name has to be what stops
             // the manifest.
             testsupport::taoTepRong(b + "/\376/f");
         }},
        {"link leading out",
         [](const QByteArray& b) { ::symlink("../../../../../../../../OUTSIDE", (b + "/lib/\377").constData()); }},
        {"byte-order mark", [&](const QByteArray& b) { testsupport::taoTepRong(b + "/\xef\xbb\xbfx"); }},
    };
    for (const Ca& c : ca) {
        QTemporaryDir tam;
        const QString b = tam.filePath(QStringLiteral("Quorvel.app"));
        // A name with a space and letters outside ASCII is accepted, and the manifest is built
        // once before the change, so the later refusal can only come from the added name.
        testsupport::ghiTep(b + QStringLiteral("/lib/thư viện"), "a");
        ASSERT_TRUE(Ed25519CodeSignature::manifest(b)) << c.ten;
        c.them(QFile::encodeName(b));
        EXPECT_FALSE(Ed25519CodeSignature::manifest(b)) << c.ten;
    }
}

// Each link read on its own stays inside; followed through the others, as the system does, it
// may not.
TEST(CapNhatChuKy, LinksAreFollowedThroughTheFolderLinks) {
    struct Ca {
        const char* ten;
        QList<QPair<const char*, const char*>> link;  // made in this order, names from the top
        bool duoc;
    };
    // In the first case `z` leads from `lib/x/y` to `lib`, so `x/y/z/../../..` ends two levels
    // above the bundle, although as plain text it comes back to `lib`. The third is the reverse:
    // as text `d/../../..` leaves, but `d` is `lib/x/y`, and three steps up from there is the
    // bundle itself. A loop has no end to judge and is refused.
    const QList<Ca> ca{
        {"chain climbing out", {{"lib/x/y/z", "../.."}, {"lib/l", "x/y/z/../../.."}}, false},
        {"chain staying in", {{"lib/x/y/z", "../.."}, {"lib/l", "x/y/z/a"}}, true},
        {"climbing back from a deeper place", {{"d", "lib/x/y"}, {"l", "d/../../.."}}, true},
        {"loop", {{"lib/p", "q"}, {"lib/q", "p"}}, false},
    };
    for (const Ca& c : ca) {
        QTemporaryDir tam;
        const QString b = tam.filePath(QStringLiteral("Quorvel.app"));
        testsupport::ghiTep(b + QStringLiteral("/lib/a"), "a");
        // `QFile::link` makes no parent folders, so the ones that links are placed in must exist
        // beforehand.
        QDir().mkpath(b + QStringLiteral("/lib/x/y"));
        for (const auto& [ten, dich] : c.link)
            ASSERT_TRUE(QFile::link(QString::fromUtf8(dich), b + '/' + QString::fromUtf8(ten))) << c.ten;
        EXPECT_EQ(Ed25519CodeSignature::manifest(b).has_value(), c.duoc) << c.ten;
    }
}

// Each archive is unpacked for real, and the test looks at the result, the error text and the disk
// around the target folder.
TEST(CapNhatGiaiNen, RefusesEntriesThatWouldLandOutsideTheFolder) {
    QTemporaryDir tam;
    const QByteArray ngoai = QFile::encodeName(tam.filePath(QStringLiteral("ngoai")));
    using L = MucZip::Loai;
    struct Ca {
        const char* ten;
        QList<MucZip> muc;
        bool duoc;
    };
    // "Write through a link" is refused even though `s` points to a folder inside. In "chained
    // links" `z` leads back to the top, so `l` ends two levels above it. In the rerouted case `l`
    // first means `p`, and climbs out only once `p/q/d` becomes a link to the top.
    const QList<Ca> ca{
        {"plain bundle",
         {{"Quorvel.app/", L::ThuMuc, {}},
          {"Quorvel.app/bin/quorvel", L::Tep, "x", 0755},
          {"Quorvel.app/lib/l", L::Link, "../bin/quorvel", 0777}},
         true},
        {"climbing name", {{"../ngoai", L::Tep, "evil"}}, false},
        {"climbing inside the name", {{"Quorvel.app/../../ngoai", L::Tep, "evil"}}, false},
        {"absolute name", {{ngoai, L::Tep, "evil"}}, false},
        {"absolute link", {{"Quorvel.app/l", L::Link, ngoai, 0777}}, false},
        {"link climbing out", {{"Quorvel.app/l", L::Link, "../../ngoai", 0777}}, false},
        {"write through a link",
         {{"Quorvel.app/", L::ThuMuc, {}},
          {"Quorvel.app/sub/", L::ThuMuc, {}},
          {"Quorvel.app/s", L::Link, "sub", 0777},
          {"Quorvel.app/s/f", L::Tep, "x"}},
         false},
        // Two links that each look harmless on their own: the second climbs out through the first.
        {"chained links", testsupport::chuoiLink({{"x/y/z", "../.."}, {"l", "x/y/z/../.."}}), false},
        // A link that lands outside only once a later entry makes its way a link.
        {"link rerouted by a later one", testsupport::chuoiLink({{"l", "p/q/d/../.."}, {"p/q/d", "../.."}}), false},
        {"chained links staying in", testsupport::chuoiLink({{"x/y/z", "../.."}, {"l", "x/y/z/f"}}), true},
        {"link made before the one it leads through",
         testsupport::chuoiLink({{"F/Headers", "Versions/Current/Headers"}, {"F/Versions/Current", "A"}}), true},
        {"link loop", testsupport::chuoiLink({{"a", "b"}, {"b", "a"}}), false},
    };
    int i = 0;
    for (const Ca& c : ca) {
        const QString zip = tam.filePath(QStringLiteral("z%1.zip").arg(i));
        testsupport::ghiTep(zip, testsupport::taoZip({}, c.muc));
        // The extra `ra` level gives every case its own parent folder, so an entry such as
        // `../ngoai` would land in `ra<i>/ngoai`, where it can be looked for without meeting other
        // cases. `i` moves on only here, after the archive has taken the same number.
        const QString dich = tam.filePath(QStringLiteral("ra%1/bung").arg(i++));
        QDir().mkpath(dich);
        QString loi;
        EXPECT_EQ(LibarchiveUnpacker().unpack(zip, dich, CapNhat::toiDaBung, &loi), c.duoc) << c.ten;
        // The error text must be set exactly when the archive is refused: empty on success, filled
        // on failure.
        EXPECT_EQ(loi.isEmpty(), c.duoc) << c.ten << ": " << loi.toStdString();
        // A link is judged before it is made: none leading out is ever on disk.
        EXPECT_EQ(testsupport::linkRaNgoai(QFileInfo(dich).absolutePath()), QList<QByteArray>()) << c.ten;
        EXPECT_FALSE(QFileInfo::exists(tam.filePath(QStringLiteral("ngoai")))) << c.ten;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(dich).absolutePath() + QStringLiteral("/ngoai"))) << c.ten;
    }
    // Reading through the link checks the link, its target and the file's content at once.
    EXPECT_EQ(doc(tam.filePath(QStringLiteral("ra0/bung/Quorvel.app/lib/l"))), "x");
    EXPECT_TRUE(QFileInfo(tam.filePath(QStringLiteral("ra0/bung/Quorvel.app/bin/quorvel"))).isExecutable());

    QString loi;
    EXPECT_FALSE(LibarchiveUnpacker().unpack(tam.filePath(QStringLiteral("khong-co.zip")), tam.path(),
                                             CapNhat::toiDaBung, &loi));
    EXPECT_FALSE(loi.isEmpty());
}

// A name is judged by its bytes before anything of it is written: one that is not UTF-8, or that
// our file names would not give back byte for byte, stops the archive there, however the archive
// marks its names.
TEST(CapNhatGiaiNen, RefusesANameOurFileNamesCannotHold) {
    using L = MucZip::Loai;
    const QByteArray xa = "../../../../../../../../../../OUTSIDE";
    struct Ca {
        const char* ten;
        QList<MucZip> muc;
    };
    // \xc3 opens a two-byte character that never follows, and \xed\xa0\x80 spells U+D800, a
    // surrogate that UTF-8 forbids. In the chain case the bad name comes before `Quorvel.app/l`,
    // so finding that link on disk would mean unpacking went on after the refusal.
    const QList<Ca> ca{
        {"link named by a byte that is not UTF-8", testsupport::chuoiLink({{"Quorvel.app/a/\377", xa}})},
        {"chain through such a name",
         testsupport::chuoiLink({{"Quorvel.app/a/\377", "../.."}, {"Quorvel.app/l", "a/\377/../.."}})},
        {"file so named", {{"Quorvel.app/", L::ThuMuc, {}}, {"Quorvel.app/\377", L::Tep, "x"}}},
        {"folder so named", {{"Quorvel.app/\376/", L::ThuMuc, {}}, {"Quorvel.app/\376/f", L::Tep, "x"}}},
        {"half a character", {{"Quorvel.app/", L::ThuMuc, {}}, {"Quorvel.app/a\xc3", L::Tep, "x"}}},
        {"a surrogate written out", {{"Quorvel.app/", L::ThuMuc, {}}, {"Quorvel.app/\xed\xa0\x80", L::Tep, "x"}}},
        {"a byte-order mark, dropped on the way back",
         {{"Quorvel.app/", L::ThuMuc, {}}, {"Quorvel.app/\xef\xbb\xbfx", L::Link, "../Quorvel.app", 0777}}},
    };
    QTemporaryDir tam;
    int i = 0;
    for (const auto ten : {testsupport::TenZip::danhDauUtf8, testsupport::TenZip::khongDanhDau}) {
        for (const Ca& c : ca) {
            const QString zip = tam.filePath(QStringLiteral("z%1.zip").arg(i));
            testsupport::ghiTep(zip, testsupport::taoZip({}, c.muc, ten));
            const QString dich = tam.filePath(QStringLiteral("ra%1/bung").arg(i++));
            QDir().mkpath(dich);
            QString loi;
            EXPECT_FALSE(LibarchiveUnpacker().unpack(zip, dich, CapNhat::toiDaBung, &loi)) << c.ten << int(ten);
            EXPECT_FALSE(loi.isEmpty()) << c.ten;
            // Nothing of the refused entry, nor of any after it, reached the disk.
            for (const QByteArray& m : testsupport::tenTrenDia(dich)) {
                // Entries before the bad one may already be on disk, so the folder need not be
                // empty; every name in it must survive decoding and encoding unchanged.
                EXPECT_EQ(QFile::encodeName(QFile::decodeName(m)), m) << c.ten << int(ten);
                EXPECT_NE(m, "Quorvel.app/l") << c.ten << int(ten);
            }
            EXPECT_EQ(testsupport::linkRaNgoai(QFileInfo(dich).absolutePath()), QList<QByteArray>()) << c.ten;
        }
        // Names outside ASCII that come back whole are taken, whatever the process's locale.
        const QString zip = tam.filePath(QStringLiteral("z%1.zip").arg(i));
        testsupport::ghiTep(zip, testsupport::taoZip({},
                                                     {{"Quorvel.app/thư viện/", L::ThuMuc, {}},
                                                      {"Quorvel.app/thư viện/ảnh", L::Tep, "x"},
                                                      {"Quorvel.app/bản", L::Link, "thư viện/ảnh", 0777}},
                                                     ten));
        // `setlocale` returns a pointer into storage that later calls may overwrite, so the
        // current name is copied before the loop changes it.
        const QByteArray nhu = std::setlocale(LC_ALL, nullptr);
        for (const char* vung : {"C.UTF-8", "C"}) {
            std::setlocale(LC_ALL, vung);
            const QString dich = tam.filePath(QStringLiteral("ra%1/bung").arg(i++));
            QDir().mkpath(dich);
            QString loi;
            EXPECT_TRUE(LibarchiveUnpacker().unpack(zip, dich, CapNhat::toiDaBung, &loi)) << vung << loi.toStdString();
            EXPECT_EQ(doc(dich + QStringLiteral("/Quorvel.app/bản")), "x") << vung;
        }
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        // The loop uses EXPECT and not ASSERT, so a failed check still reaches this line.
        std::setlocale(LC_ALL, nhu.constData());
    }
}

// What an archive brings is counted as it is written: its bytes, and a disk block for every
// entry and for the folder they are in, so that many empty entries weigh too.
TEST(CapNhatGiaiNen, StopsAtTheUnpackedTotal) {
    QTemporaryDir tam;
    QList<MucZip> muc;
    for (int i = 0; i < 4; ++i) muc << MucZip{"Quorvel.app/t" + QByteArray::number(i), MucZip::Loai::Tep, "ab"};
    const QString zip = tam.filePath(QStringLiteral("z.zip"));
    testsupport::ghiTep(zip, testsupport::taoZip({}, muc));
    // One block for the folder, which has no entry of its own, and for each of the four files a
    // block plus its two bytes: 4096 + 4 * 4098 = 20488. A limit of 20487 must fail and 20488 must
    // pass, so the limit itself is still allowed.
    const qint64 du = 4096 + 4 * (4096 + 2);
    for (const qint64 toiDa : {du - 1, du}) {
        const QString dich = tam.filePath(QStringLiteral("ra%1").arg(toiDa));
        QDir().mkpath(dich);
        QString loi;
        EXPECT_EQ(LibarchiveUnpacker().unpack(zip, dich, toiDa, &loi), toiDa == du) << loi.toStdString();
    }
}

// The release script signs the list the program's own code builds, and refuses, with the
// program's reason, a bundle the program would refuse.
TEST(CapNhatChuKy, TheReleaseScriptSignsWhatTheProgramChecks) {
    const QString kichBan = QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/sign-update.sh");
    if (!QFileInfo(QStringLiteral("/usr/bin/openssl")).isExecutable()) GTEST_SKIP() << "no openssl tool";
    QTemporaryDir tam;
    struct Xong {
        int ma;
        QByteArray ra;
        QByteArray loi;
    };
    // Runs the script and returns its status and both outputs without judging them, for the cases
    // that must fail; `chay` adds the demand for status 0. Standard output is trimmed so that a
    // printed key carries no line end.
    const auto chayDu = [&](const QStringList& thamSo) {
        QProcess p;
        QProcessEnvironment moiTruong = QProcessEnvironment::systemEnvironment();
        moiTruong.insert(QStringLiteral("QUORVEL_DANHSACH"), QStringLiteral(QUORVEL_DANHSACH));
        p.setProcessEnvironment(moiTruong);
        p.start(QStringLiteral("bash"), QStringList{kichBan} + thamSo);
        EXPECT_TRUE(p.waitForFinished(30000));
        return Xong{p.exitCode(), p.readAllStandardOutput().trimmed(), p.readAllStandardError()};
    };
    const auto chay = [&](const QStringList& thamSo) {
        const Xong x = chayDu(thamSo);
        EXPECT_EQ(x.ma, 0) << x.loi.constData();
        return x.ra;
    };
    const QString khoa = tam.filePath(QStringLiteral("khoa.pem"));
    chay({QStringLiteral("new-key"), khoa});
    const QByteArray congKhai = QByteArray::fromHex(chay({QStringLiteral("public"), khoa}));
    // `fromHex` skips characters that are not hex digits, so the length is what shows that a whole
    // key was printed. Without one the checks below would mean nothing, hence ASSERT.
    ASSERT_EQ(congKhai.size(), 32);

    const QString b = tam.filePath(QStringLiteral("Tên mới/Quorvel.app"));
    testsupport::ghiTep(b + QStringLiteral("/bin/quorvel"), "#!/bin/sh\n", true);
    testsupport::ghiTep(b + QStringLiteral("/lib/thư viện 1"), "library");
    // An "e" followed by a combining accent, which has to be listed as it stands: normalising it
    // to a single character would give other bytes than the name on disk.
    testsupport::ghiTep(b + QStringLiteral("/lib/Cafe\u0301"), "decomposed");
    // A plain shell `*` passes over names that start with a dot. Changing this file after signing,
    // further down, proves that it is in the signed list.
    testsupport::ghiTep(b + QStringLiteral("/.an"), "hidden");
    QDir().mkpath(b + QStringLiteral("/rong"));
    QFile::link(QStringLiteral("thư viện 1"), b + QStringLiteral("/lib/l"));
    chay({QStringLiteral("sign"), khoa, b});

    const Ed25519CodeSignature kiem(congKhai);
    EXPECT_TRUE(kiem.verify(b));
    testsupport::ghiTep(b + QStringLiteral("/.an"), "changed");
    EXPECT_FALSE(kiem.verify(b));

    // What the program refuses is not signed either, and the script says why as the program does.
    struct Ca {
        const char* ten;
        std::function<void(const QByteArray&)> them;  // given the bundle's path in bytes
        QByteArray lyDo;
    };
    const QList<Ca> ca{
        {"a name not UTF-8", [](const QByteArray& c) { testsupport::taoTepRong(c + "/lib/\377"); }, "not UTF-8"},
        {"a link leading out", [](const QByteArray& c) { ::symlink("../../Tên mới", (c + "/lib/ra").constData()); },
         "A link leads outside the folder"},
        {"a path longer than an unpacking makes",
         [](const QByteArray& c) {
             // Deeper than a path from the top can name: made a folder at a time.
             const QByteArray ten(255, 'n');
             // Seventeen names of 255 bytes, each with its slash, make 4352 bytes, more than the
             // 4096 Linux accepts in one path. Working from an open folder avoids naming the whole
             // path, and a failed open leaves -1, which ends the loop.
             int thu = ::open(c.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             for (int i = 0; i < 17 && thu >= 0; ++i) {
                 ::mkdirat(thu, ten.constData(), 0755);
                 const int con = ::openat(thu, ten.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                 ::close(thu);
                 thu = con;
             }
             if (thu >= 0) ::close(thu);
         },
         "longer than"},
    };
    for (const Ca& c : ca) {
        const QString b2 = tam.filePath(QStringLiteral("khac/Quorvel.app"));
        // All cases use the same path, so what the previous one left is removed before the next
        // bundle is built.
        FileTree::remove(tam.filePath(QStringLiteral("khac")));
        testsupport::ghiTep(b2 + QStringLiteral("/lib/a"), "a");
        c.them(QFile::encodeName(b2));
        const Xong x = chayDu({QStringLiteral("sign"), khoa, b2});
        EXPECT_NE(x.ma, 0) << c.ten;
        // The exit status alone could come from some other failure, so the reason is looked for in
        // the error output as well.
        EXPECT_TRUE(x.loi.contains(c.lyDo)) << c.ten << ": " << x.loi.constData();
        EXPECT_FALSE(QFileInfo::exists(b2 + QStringLiteral("/_ChuKy"))) << c.ten;
    }
    // The last case leaves a tree too deep to be named by path, so it is removed here, before the
    // destructor of `tam` does its own cleanup.
    FileTree::remove(tam.path());
}
