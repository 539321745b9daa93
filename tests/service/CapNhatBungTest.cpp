// The unpacker against archives whose headers say one thing and whose data another, folders no
// entry names, and names that must land on disk as the archive holds them.
#include "service/CapNhat.h"

#include "platform/FileTree.h"
#include "platform/linux/Ed25519CodeSignature.h"
#include "platform/linux/LibarchiveUnpacker.h"
#include "platform/linux/UnpackBudget.h"
#include "support/GoiCapNhat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::MucTho;
using testsupport::MucZip;
using testsupport::TenZip;

namespace {

QByteArray doc(const QString& duongDan) {
    QFile f(duongDan);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the files below `thuMuc` hold, by the sizes the system gives them.
qint64 kichThuocTep(const QString& thuMuc) {
    qint64 tong = 0;
    FileTree::walk(thuMuc, [&tong](const FileTree::Entry& e) {
        struct stat st {};
        if (e.kind == FileTree::Entry::Kind::File &&
            ::fstatat(e.folder, e.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            tong += st.st_size;
        return true;
    });
    return tong;
}

struct KetQua {
    bool duoc = false;
    QString loi;
    QString dich;
};

// Unpacks `zip` into a fresh folder of `tam` under the cap `toiDa`.
KetQua bung(const QTemporaryDir& tam, const QByteArray& zip, qint64 toiDa = CapNhat::toiDaBung) {
    static int lan = 0;
    const QString tep = tam.filePath(QStringLiteral("z%1.zip").arg(lan));
    testsupport::ghiTep(tep, zip);
    KetQua k;
    k.dich = tam.filePath(QStringLiteral("ra%1").arg(lan++));
    QDir().mkpath(k.dich);
    k.duoc = LibarchiveUnpacker().unpack(tep, k.dich, toiDa, &k.loi);
    return k;
}

}  // namespace

// A file holds exactly what its header declares: a header that claims more (plain or in zip64's
// 64-bit fields, also by whole multiples of 4 GiB, where only the low 32 bits would be compared)
// or less is refused, and the file never grows to the claimed size.
TEST(CapNhatBung, AFileHoldsWhatItsHeaderDeclaresOrIsRefused) {
    struct Ca {
        const char* ten;
        std::optional<quint64> khaiBao;
        bool zip64;
    };
    const QList<Ca> ca{
        {"declared as held", std::nullopt, false},
        {"declared as held, zip64", std::nullopt, true},
        {"5 bytes declared as 1,000,005", 1'000'005, false},
        {"5 bytes declared as 3", 3, false},
        {"zip64: 5 bytes declared as 16 GiB", quint64(1) << 34, true},
        {"zip64: 5 bytes declared as 4 GiB + 5", (quint64(1) << 32) + 5, true},
        {"zip64: 5 bytes declared as 16 TiB", quint64(1) << 44, true},
        {"zip64: 5 bytes declared as 1,000,005", 1'000'005, true},
    };
    QTemporaryDir tam;
    for (const Ca& c : ca) {
        const bool dung = !c.khaiBao;
        const KetQua k =
            bung(tam, testsupport::taoZipTho({{"Quorvel.app/", {}, {}}, {"Quorvel.app/f", "hello", c.khaiBao}},
                                             TenZip::danhDauUtf8, c.zip64));
        EXPECT_EQ(k.duoc, dung) << c.ten << ": " << k.loi.toStdString();
        EXPECT_EQ(k.loi.isEmpty(), dung) << c.ten;
        EXPECT_LE(kichThuocTep(k.dich), 5) << c.ten;
        if (dung) {
            EXPECT_EQ(doc(k.dich + QStringLiteral("/Quorvel.app/f")), "hello") << c.ten;
        }
    }
}

// Every folder made costs a block of the cap, the ones no entry names too, and no path is longer
// than the system takes whole.
TEST(CapNhatBung, FoldersAreCountedAndPathsBoundedByTheFileSystem) {
    QTemporaryDir tam;
    // Three entries that make 900 folders (3.7 MB of the cap) on their way.
    QList<MucZip> sau;
    for (int i = 0; i < 3; ++i)
        sau << MucZip{"Quorvel.app/e" + QByteArray::number(i) + '/' + QByteArray("a/").repeated(300) + 'x',
                      MucZip::Loai::Tep, "x"};
    const QByteArray zip = testsupport::taoZip({}, sau);
    EXPECT_FALSE(bung(tam, zip, qint64(2) << 20).duoc);
    const KetQua du = bung(tam, zip, qint64(4) << 20);
    EXPECT_TRUE(du.duoc) << du.loi.toStdString();

    struct Ca {
        const char* ten;
        QByteArray duong;
        bool duoc;
    };
    // 12 bytes, then 15 folders of 255-byte names: 3,852 bytes.
    const QByteArray goc = "Quorvel.app/" + (QByteArray(255, 'n') + '/').repeated(15);
    const QList<Ca> ca{
        {"a path of 4,095 bytes", goc + QByteArray(243, 'x'), true},
        {"a path of 4,096 bytes", goc + QByteArray(244, 'x'), false},
        {"a path of 4,095 bytes made of short names", "Quorvel.app/" + QByteArray("a/").repeated(2041) + 'x', true},
        {"a name of 255 bytes", "Quorvel.app/" + QByteArray(255, 'n'), true},
        {"a name of 256 bytes", "Quorvel.app/" + QByteArray(256, 'n'), false},
    };
    for (const Ca& c : ca) {
        const KetQua k = bung(tam, testsupport::taoZip({}, {{c.duong, MucZip::Loai::Tep, "x"}}));
        EXPECT_EQ(k.duoc, c.duoc) << c.ten << ": " << k.loi.toStdString();
        if (!c.duoc) {
            EXPECT_TRUE(k.loi.contains(QStringLiteral("longer than"))) << c.ten << ": " << k.loi.toStdString();
        }
    }
    // Deeper than a path can name: removed by the bytes of its names.
    FileTree::remove(tam.path());
}

// Making a folder costs its own time, whatever it holds: one unpacking makes at most
// UnpackBudget::maxItems entries and folders, however much room the cap has left. An archive
// listing more is refused before anything is written; folders no entry names count too.
TEST(CapNhatBung, EntriesAndFoldersAreCountedToo) {
    const qint64 toiDa = UnpackBudget::maxItems;
    bool thuMucMoi = false;
    UnpackBudget vua(qint64(1) << 40);
    EXPECT_TRUE(vua.takeEntry(QByteArray("a/").repeated(toiDa - 1) + 'x', false, &thuMucMoi));
    EXPECT_FALSE(vua.takeEntry("y", false, &thuMucMoi));
    EXPECT_TRUE(vua.tooMany());
    UnpackBudget sau(qint64(1) << 40);
    EXPECT_FALSE(sau.takeEntry(QByteArray("a/").repeated(toiDa) + 'x', false, &thuMucMoi));
    EXPECT_TRUE(sau.tooMany());
    UnpackBudget chat(UnpackBudget::blockSize);
    EXPECT_FALSE(chat.takeEntry("a/x", false, &thuMucMoi));
    EXPECT_FALSE(chat.tooMany());

    QTemporaryDir tam;
    QList<MucZip> nhieu;
    for (qint64 i = 0; i <= toiDa; ++i) nhieu << MucZip{"Quorvel.app/" + QByteArray::number(i), MucZip::Loai::Tep, {}};
    const KetQua k = bung(tam, testsupport::taoZip({}, nhieu));
    EXPECT_FALSE(k.duoc);
    EXPECT_TRUE(k.loi.contains(QStringLiteral("more than"))) << k.loi.toStdString();
    EXPECT_TRUE(QDir(k.dich).isEmpty());
}

// A name reaches the disk byte for byte as the archive holds it, in decomposed Unicode too,
// whether the archive marks its names as UTF-8 or not: two names that differ only so are two
// files, and a signed bundle so named still verifies.
TEST(CapNhatBung, NamesLandOnDiskAsTheArchiveHoldsThem) {
    const QByteArray tach = "Quorvel.app/Cafe\xcc\x81.txt";
    const QByteArray lien = "Quorvel.app/Caf\xc3\xa9.txt";
    QTemporaryDir tam;
    for (const TenZip ten : {TenZip::danhDauUtf8, TenZip::khongDanhDau}) {
        const KetQua k =
            bung(tam, testsupport::taoZipTho({{"Quorvel.app/", {}, {}}, {tach, "tach", {}}, {lien, "lien", {}}}, ten));
        ASSERT_TRUE(k.duoc) << int(ten) << k.loi.toStdString();
        EXPECT_EQ(doc(QFile::decodeName(QFile::encodeName(k.dich) + '/' + tach)), "tach") << int(ten);
        EXPECT_EQ(doc(QFile::decodeName(QFile::encodeName(k.dich) + '/' + lien)), "lien") << int(ten);
        EXPECT_EQ(testsupport::tenTrenDia(k.dich).size(), 3) << int(ten);
    }

    testsupport::KhoaKy khoa;
    const QString nguon = tam.filePath(QStringLiteral("nguon"));
    const QString b = nguon + QStringLiteral("/Quorvel.app");
    testsupport::ghiTep(b + QStringLiteral("/bin/quorvel"), "#!/bin/sh\n", true);
    testsupport::ghiTep(b + QStringLiteral("/Resources/Cafe\u0301/Cafe\u0301.txt"), "tach");
    QFile::link(QStringLiteral("Cafe\u0301/Cafe\u0301.txt"), b + QStringLiteral("/Resources/l"));
    ASSERT_TRUE(khoa.kyThuMuc(b));
    for (const TenZip ten : {TenZip::danhDauUtf8, TenZip::khongDanhDau}) {
        const KetQua k = bung(tam, testsupport::taoZip(nguon, {}, ten));
        ASSERT_TRUE(k.duoc) << int(ten) << k.loi.toStdString();
        EXPECT_TRUE(Ed25519CodeSignature(khoa.congKhai()).verify(k.dich + QStringLiteral("/Quorvel.app"))) << int(ten);
    }
}

// The signed list is held whole to be checked: a folder whose list passes the bound is refused.
// The list costs what its lines hold, however deep the folder.
TEST(CapNhatChuKy, AListPastItsBoundIsRefused) {
    QTemporaryDir tam;
    const QString b = tam.filePath(QStringLiteral("Quorvel.app"));
    testsupport::ghiTep(b + QStringLiteral("/f"), "x");
    // 300 folders one in another list about 90 kB of paths.
    int thu = ::open(QFile::encodeName(b).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int j = 0; j < 300 && thu >= 0; ++j) {
        ::mkdirat(thu, "a", 0755);
        const int con = ::openat(thu, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(thu);
        thu = con;
    }
    ASSERT_GE(thu, 0);
    ::close(thu);
    QString vi;
    const auto du = Ed25519CodeSignature::manifest(b, &vi);
    ASSERT_TRUE(du) << vi.toStdString();
    EXPECT_GT(du->size(), 90'000);
    EXPECT_FALSE(Ed25519CodeSignature::manifest(b, &vi, 64 << 10));
    EXPECT_TRUE(vi.contains(QStringLiteral("file list passes"))) << vi.toStdString();
}
