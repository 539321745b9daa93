// The unpacker's judge of links on archives shaped to cost it: chains as long as the system
// follows, targets as long as it takes, long targets and targets that later links reroute, and
// the links real bundles hold, which must still go through.
#include "service/CapNhat.h"

#include "platform/linux/Ed25519CodeSignature.h"
#include "platform/linux/LibarchiveUnpacker.h"
#include "platform/linux/TreeLinks.h"
#include "support/GoiCapNhat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using testsupport::MucZip;
using L = MucZip::Loai;

namespace {

// Unpacks the entries into a folder of their own below `tam`; true when the unpacker took them.
// `loi` gets its reason otherwise, and no link is ever left leading out.
bool giaiNen(const QTemporaryDir& tam, const QList<MucZip>& muc, QString* loi, QString* dich = nullptr) {
    static int lan = 0;
    const QString zip = tam.filePath(QStringLiteral("z%1.zip").arg(lan));
    testsupport::ghiTep(zip, testsupport::taoZip({}, muc));
    const QString bung = tam.filePath(QStringLiteral("ra%1/bung").arg(lan++));
    QDir().mkpath(bung);
    const bool duoc = LibarchiveUnpacker().unpack(zip, bung, CapNhat::toiDaBung, loi);
    EXPECT_EQ(testsupport::linkRaNgoai(QFileInfo(bung).absolutePath()), QList<QByteArray>());
    QFile::remove(zip);
    if (dich) *dich = bung;
    return duoc;
}

// What the system reads through `duong`, following every link; "" when it will not.
QByteArray docQua(const QString& duong) {
    QFile f(duong);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

MucZip mucLink(const QByteArray& ten, const QByteArray& dich) {
    return MucZip{ten, L::Link, dich, 0777};
}

// `n` distinct names of two letters.
QByteArray haiChu(int i) {
    return QByteArray(1, char('a' + i / 26)) + char('a' + i % 26);
}

// `Q.app/k<i>` to `u<i>/` followed by `a/` up to the longest target the system takes: each way
// starts in a folder of its own.
MucZip linkDai(int i) {
    const QByteArray dau = "u" + QByteArray::number(i) + '/';
    return mucLink("Q.app/k" + QByteArray::number(i),
                   dau + QByteArray("a/").repeated((TreeLinks::maxTarget - dau.size()) / 2));
}

}  // namespace

// The system follows at most 40 links on one way: a chain of 40 is taken, in either order of
// making, and a longer one is refused at the link that makes it too long.
TEST(CapNhatLink, ChainsAsLongAsTheSystemFollows) {
    QTemporaryDir tam;
    struct Ca {
        int dai;
        bool nguoc;  // the last link of the chain made first
    };
    for (const Ca c : {Ca{40, false}, Ca{40, true}, Ca{41, false}, Ca{41, true}, Ca{46, false}}) {
        QList<MucZip> chuoi;
        for (int i = 0; i < c.dai; ++i)
            chuoi << mucLink("Q.app/c" + QByteArray::number(i),
                             i + 1 < c.dai ? "c" + QByteArray::number(i + 1) : QByteArray("f"));
        if (c.nguoc) std::reverse(chuoi.begin(), chuoi.end());
        QList<MucZip> muc{{"Q.app/", L::ThuMuc, {}}, {"Q.app/f", L::Tep, "x"}};
        muc << chuoi;
        QString loi;
        QString dich;
        const bool duoc = giaiNen(tam, muc, &loi, &dich);
        EXPECT_EQ(duoc, c.dai <= TreeLinks::maxFollowed) << c.dai << c.nguoc << loi.toStdString();
        if (!duoc) {
            EXPECT_TRUE(loi.contains(QStringLiteral("would not follow"))) << loi.toStdString();
            continue;
        }
        // The system itself follows the whole chain, and not one link more.
        EXPECT_EQ(docQua(dich + QStringLiteral("/Q.app/c0")), "x");
        ASSERT_EQ(::symlink("c0", QFile::encodeName(dich + QStringLiteral("/Q.app/truoc")).constData()), 0);
        const int fd = ::open(QFile::encodeName(dich + QStringLiteral("/Q.app/truoc")).constData(), O_RDONLY);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, ELOOP);
        if (fd >= 0) ::close(fd);
    }
}

// A target, and every name in it, as long as the system takes is followed; longer is refused.
TEST(CapNhatLink, TargetsAsLongAsTheSystemTakes) {
    QTemporaryDir tam;
    const QByteArray ten255(255, 'n');
    const QByteArray diDau = QByteArray("./").repeated(2045);
    struct Ca {
        const char* ten;
        QByteArray dich;
        bool duoc;
    };
    const QList<Ca> ca{
        {"4095 bytes", diDau + "fffff", true},
        {"4096 bytes", diDau + "ffffff", false},
        {"a name of 255 bytes", ten255, true},
        {"a name of 256 bytes", ten255 + 'n', false},
    };
    for (const Ca& c : ca) {
        const QList<MucZip> muc{{"Q.app/", L::ThuMuc, {}},
                                {"Q.app/fffff", L::Tep, "x"},
                                {"Q.app/" + ten255, L::Tep, "x"},
                                mucLink("Q.app/l", c.dich)};
        QString loi;
        QString dich;
        EXPECT_EQ(giaiNen(tam, muc, &loi, &dich), c.duoc) << c.ten << ": " << loi.toStdString();
        if (c.duoc) {
            EXPECT_EQ(docQua(dich + QStringLiteral("/Q.app/l")), "x") << c.ten;
        }
    }
}

// Links to long targets: what the judge keeps and the work it does stay within a small multiple
// of the targets' bytes.
TEST(CapNhatLink, LongTargetsCostTheirLength) {
    TreeLinks links;
    qint64 byte = 0;
    QList<MucZip> muc{{"Q.app/", L::ThuMuc, {}}};
    for (int i = 0; i < 200; ++i) {
        muc << linkDai(i);
        byte += muc.last().noiDung.size();
        ASSERT_EQ(links.add(muc.last().ten, muc.last().noiDung), TreeLinks::Verdict::Inside) << i;
    }
    EXPECT_LE(links.kept(), 2 * byte);
    EXPECT_LE(links.steps(), 2 * byte);

    QTemporaryDir tam;
    QString loi;
    EXPECT_TRUE(giaiNen(tam, muc, &loi)) << loi.toStdString();
}

// More than the judge may keep, a bound no real bundle comes near: refused, after a few megabytes
// of targets.
TEST(CapNhatLink, LinksPastWhatTheJudgeKeepsAreRefused) {
    QList<MucZip> muc{{"Q.app/", L::ThuMuc, {}}};
    for (int i = 0; i < int(TreeLinks::maxKept / TreeLinks::maxTarget) + 100; ++i) muc << linkDai(i);
    QTemporaryDir tam;
    QString loi;
    EXPECT_FALSE(giaiNen(tam, muc, &loi));
    EXPECT_TRUE(loi.contains(QStringLiteral("too much to judge"))) << loi.toStdString();
}

// Links whose ways later links reroute are judged again; what the system would not follow, or
// what would take the judge work out of all proportion to the archive, is refused.
TEST(CapNhatLink, ReroutedTargetsAreJudgedAgainWithinBounds) {
    QTemporaryDir tam;
    QString loi;

    // Each later link adds one to the links every long way follows, which climbs past 40.
    QByteArray quaLai;
    for (int i = 0; i < 600; ++i) quaLai += haiChu(i) + "/../";
    QList<MucZip> muc{{"Q.app/", L::ThuMuc, {}}, {"Q.app/d/", L::ThuMuc, {}}};
    for (int i = 0; i < 5; ++i) muc << mucLink("Q.app/L" + QByteArray::number(i), quaLai + "../f");
    EXPECT_TRUE(giaiNen(tam, muc, &loi)) << loi.toStdString();
    for (int i = 0; i < 600; ++i) muc << mucLink("Q.app/" + haiChu(i), "d");
    EXPECT_FALSE(giaiNen(tam, muc, &loi));
    EXPECT_TRUE(loi.contains(QStringLiteral("would not follow"))) << loi.toStdString();

    // Each later link sends every long way somewhere new past its place, so that the ways follow
    // two links at most, but each is walked again whole every time.
    QByteArray veTruoc;
    for (int k = 400; k >= 1; --k) veTruoc += "x" + QByteArray::number(k) + "/../";
    muc = {{"Q.app/", L::ThuMuc, {}}, {"Q.app/f", L::Tep, "x"}};
    for (int i = 0; i < 20; ++i) muc << mucLink("Q.app/L" + QByteArray::number(i), veTruoc + "f");
    for (int k = 1; k <= 400; ++k)
        muc << mucLink("Q.app/x" + QByteArray::number(k), "d" + QByteArray::number(k) + "/e");
    EXPECT_FALSE(giaiNen(tam, muc, &loi));
    EXPECT_TRUE(loi.contains(QStringLiteral("too much to judge"))) << loi.toStdString();

    // Rerouted once each, as real bundles' links are when they come before what they lead
    // through: each way is walked about twice.
    TreeLinks links;
    qint64 byte = 0;
    const auto them = [&](const QByteArray& ten, const QByteArray& dich) {
        byte += dich.size();
        return links.add(ten, dich);
    };
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(them("Q.app/l" + QByteArray::number(i), "p" + QByteArray::number(i) + "/../f"),
                  TreeLinks::Verdict::Inside);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(them("Q.app/p" + QByteArray::number(i), "."), TreeLinks::Verdict::Inside);
    EXPECT_LE(links.steps(), 3 * byte);
}

// A framework's links, a library's chain of versions and links through both, made in the orders
// archivers write them: all go through, and the manifest judges the unpacked bundle alike.
TEST(CapNhatLink, FrameworkAndLibraryLinksGoThrough) {
    const QByteArray f = "Q.app/Frameworks/QtCore.framework/";
    const QList<MucZip> tep{
        {"Q.app/", L::ThuMuc, {}},
        {f + "Versions/A/QtCore", L::Tep, "core"},
        {f + "Versions/A/Headers/qglobal.h", L::Tep, "h"},
        {f + "Versions/A/Resources/Info.plist", L::Tep, "p"},
        {"Q.app/lib/libq.so.6.4.2", L::Tep, "so"},
    };
    const QList<MucZip> links{
        mucLink(f + "Versions/Current", "A"),
        mucLink(f + "QtCore", "Versions/Current/QtCore"),
        mucLink(f + "Headers", "Versions/Current/Headers"),
        mucLink(f + "Resources", "Versions/Current/Resources"),
        mucLink("Q.app/lib/libq.so.6", "libq.so.6.4.2"),
        mucLink("Q.app/lib/libq.so", "libq.so.6"),
        mucLink("Q.app/Resources", "Frameworks/QtCore.framework/Resources"),
        mucLink("Q.app/bin/core", "../Frameworks/QtCore.framework/QtCore"),
        mucLink("Q.app/bin/libq.so", "../lib/libq.so"),
    };
    QList<MucZip> nguoc = links;
    std::reverse(nguoc.begin(), nguoc.end());
    const QList<QList<MucZip>> thuTu{tep + links, links + tep, nguoc + tep, tep + nguoc};
    QTemporaryDir tam;
    for (const QList<MucZip>& muc : thuTu) {
        QString loi;
        QString dich;
        ASSERT_TRUE(giaiNen(tam, muc, &loi, &dich)) << loi.toStdString();
        EXPECT_EQ(docQua(dich + '/' + QString::fromUtf8(f) + QStringLiteral("Headers/qglobal.h")), "h");
        EXPECT_EQ(docQua(dich + QStringLiteral("/Q.app/Resources/Info.plist")), "p");
        EXPECT_EQ(docQua(dich + QStringLiteral("/Q.app/bin/core")), "core");
        EXPECT_EQ(docQua(dich + QStringLiteral("/Q.app/bin/libq.so")), "so");
        EXPECT_TRUE(Ed25519CodeSignature::manifest(dich + QStringLiteral("/Q.app")).has_value());
    }
}
