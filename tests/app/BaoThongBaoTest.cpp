#include "app/BaoThongBao.h"

#include "core/CaiDat.h"
#include "core/Chu.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace {

const QString goc = QStringLiteral("https://velmora.test");

QString linkDu(const QString& l) {
    return l.startsWith(QLatin1String("http")) ? l : goc + l;
}

ThongTin::ThongBao tb(const QString& id, const std::optional<QString>& link = std::nullopt) {
    return {id, QStringLiteral("Nội dung ") + id, QStringLiteral("2026-01-01T00:00:00Z"), link};
}

ThongTin tin(const QList<ThongTin::ThongBao>& ds) {
    ThongTin t;
    t.chuaDoc = ds.size();
    t.thongBao = ds;
    return t;
}

QStringList ids(const QString& tien, int tu, int den) {
    QStringList kq;
    for (int i = tu; i < den; ++i) kq.append(tien + QString::number(i));
    return kq;
}

QList<ThongTin::ThongBao> tbs(const QStringList& ma) {
    QList<ThongTin::ThongBao> kq;
    for (const QString& m : ma) kq.append(tb(m));
    return kq;
}

}  // namespace

TEST(BaoThongBao, FirstRunOnlyRecords) {
    const auto kq = BaoThongBao::xet({}, tin(tbs({"a", "b", "c", "d", "e"})), linkDu);
    EXPECT_EQ(kq.daBao, QStringList({"a", "b", "c", "d", "e"}));
    EXPECT_FALSE(kq.banner);

    // An empty first snapshot leaves a marker, so the next one is not a first run.
    const auto rong = BaoThongBao::xet({}, tin({}), linkDu);
    EXPECT_EQ(rong.daBao, QStringList({"-"}));
    EXPECT_FALSE(rong.banner);
    const auto sau = BaoThongBao::xet(*rong.daBao, tin({tb("x")}), linkDu);
    EXPECT_EQ(sau.daBao, QStringList({"-", "x"}));
    ASSERT_TRUE(sau.banner);
    EXPECT_EQ(sau.banner->ma, "x");
}

TEST(BaoThongBao, NothingWithoutSnapshotOrNewNotice) {
    EXPECT_FALSE(BaoThongBao::xet({"a"}, std::nullopt, linkDu).daBao);
    const auto cu = BaoThongBao::xet({"a", "b"}, tin(tbs({"a", "b"})), linkDu);
    EXPECT_FALSE(cu.daBao);
    EXPECT_FALSE(cu.banner);
    // An empty identifier is never announced nor stored.
    const auto rong = BaoThongBao::xet({"a"}, tin({tb("")}), linkDu);
    EXPECT_FALSE(rong.daBao);
    EXPECT_FALSE(rong.banner);
}

TEST(BaoThongBao, OneNewNoticeOpensItsOwnAddress) {
    const struct {
        std::optional<QString> link;
        QString moRa;
    } ca[] = {
        {std::nullopt, goc + "/tai-khoan?muc=thong-bao"},
        {QString(), goc + "/tai-khoan?muc=thong-bao"},
        {QStringLiteral("https://khac.example/bai/1"), "https://khac.example/bai/1"},
        {QStringLiteral("/su-kien/9"), goc + "/su-kien/9"},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.moRa.toStdString());
        const auto kq = BaoThongBao::xet({"a"}, tin({tb("a"), tb("n", c.link)}), linkDu);
        EXPECT_EQ(kq.daBao, QStringList({"a", "n"}));
        ASSERT_TRUE(kq.banner);
        EXPECT_EQ(*kq.banner, (BaoThongBao::Banner{"n", "Nội dung n", c.moRa}));
    }
}

TEST(BaoThongBao, SeveralNewNoticesMakeOneBanner) {
    const auto kq = BaoThongBao::xet({"a"}, tin(tbs({"x", "a", "y", "z"})), linkDu);
    EXPECT_EQ(kq.daBao, QStringList({"a", "x", "y", "z"}));
    ASSERT_TRUE(kq.banner);
    EXPECT_EQ(kq.banner->noiDung, Chu::thongBaoNhieu(3));
    EXPECT_EQ(kq.banner->link, goc + "/tai-khoan?muc=thong-bao");
    EXPECT_FALSE(QUuid::fromString(kq.banner->ma).isNull());
    EXPECT_NE(BaoThongBao::xet({"a"}, tin(tbs({"x", "y"})), linkDu).banner->ma, kq.banner->ma);
}

TEST(BaoThongBao, MemoryKeepsTheLatestTwoHundred) {
    const QStringList cu = ids("c", 0, 200);
    const auto kq = BaoThongBao::xet(cu, tin(tbs({"moi"})), linkDu);
    ASSERT_TRUE(kq.daBao);
    EXPECT_EQ(kq.daBao->size(), 200);
    EXPECT_EQ(kq.daBao->first(), "c1");
    EXPECT_EQ(kq.daBao->last(), "moi");
}

TEST(BaoThongBao, LongSnapshotIsNotAnnouncedAgain) {
    // More notifications than the memory holds: the first ones (the latest) are weighed, the
    // rest are neither announced nor remembered, so a second read announces nothing.
    const ThongTin dai = tin(tbs(ids("t", 0, 250)));
    const auto dau = BaoThongBao::xet(ids("c", 0, 200), dai, linkDu);
    ASSERT_TRUE(dau.daBao);
    ASSERT_TRUE(dau.banner);
    EXPECT_EQ(dau.banner->noiDung, Chu::thongBaoNhieu(200));
    EXPECT_EQ(*dau.daBao, ids("t", 0, 200));
    const auto lai = BaoThongBao::xet(*dau.daBao, dai, linkDu);
    EXPECT_FALSE(lai.banner);
    EXPECT_FALSE(lai.daBao);

    const auto sau = BaoThongBao::xet(*dau.daBao, tin(tbs({"cuoi"})), linkDu);
    ASSERT_TRUE(sau.daBao);
    EXPECT_EQ(sau.daBao->size(), 200);
    EXPECT_EQ(sau.daBao->last(), "cuoi");
}

// Identifiers of 300 kB: remembered by their digest, so the settings file stays small, and
// still recognised at the next read. A list an older copy saved with the long identifiers
// themselves is slimmed at the next read without announcing anything.
TEST(BaoThongBao, LongIdsAreRememberedByDigest) {
    // As long as a reply within the 4 MB cap can make them, together.
    QStringList dai;
    for (int i = 0; i < 250; ++i) dai.append(QString(16 * 1024, QChar(u'a' + i % 26)) + QString::number(i));
    const ThongTin tinDai = tin(tbs(dai));
    const QString bien = QString(BaoThongBao::daiNhat, u'x');  // exactly at the limit: kept as is
    EXPECT_EQ(BaoThongBao::khoaNho(bien), bien);
    EXPECT_EQ(BaoThongBao::khoaNho(bien + "y").size(), 64);

    const auto dau = BaoThongBao::xet({"-"}, tinDai, linkDu);
    ASSERT_TRUE(dau.daBao);
    ASSERT_EQ(dau.daBao->size(), 200);
    for (const QString& m : *dau.daBao) ASSERT_EQ(m.size(), 64);
    EXPECT_EQ(dau.daBao->first(), BaoThongBao::khoaNho(dai.first()));
    EXPECT_FALSE(BaoThongBao::xet(*dau.daBao, tinDai, linkDu).banner);

    QTemporaryDir thu;
    CaiDat c;
    c.thongBaoDaBao = *dau.daBao;
    const QString tep = thu.filePath("cai-dat.json");
    c.luu(tep);
    EXPECT_LT(QFileInfo(tep).size(), 20 * 1024);
    EXPECT_EQ(CaiDat::tai(tep).thongBaoDaBao, *dau.daBao);

    const auto cu = BaoThongBao::xet(dai.mid(0, 200), tinDai, linkDu);
    EXPECT_FALSE(cu.banner);
    ASSERT_TRUE(cu.daBao);
    EXPECT_EQ(*cu.daBao, *dau.daBao);
}
