#include "app/DongSuKien.h"

#include "core/Chu.h"

#include <gtest/gtest.h>

namespace {

const QDateTime bayGio = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);

QString sau(qint64 giay) {
    return bayGio.addSecs(giay).toString(Qt::ISODate);
}

ThongTin::Boss boss(bool dangMo, qint64 moSau, qint64 dongSau) {
    return {QStringLiteral("Rồng"), dangMo, sau(moSau), sau(dongSau), QStringLiteral("/boss")};
}

ThongTin::SuKien suKien(const QString& ten, const QString& luc) {
    return {ten, luc, std::nullopt};
}

ThongTin tin(std::optional<ThongTin::Boss> b, QList<ThongTin::SuKien> s = {}) {
    ThongTin t;
    t.boss = std::move(b);
    t.sapToi = std::move(s);
    return t;
}

}  // namespace

TEST(DongSuKien, Countdown) {
    const struct {
        qint64 giay;
        const char* chu;
    } ca[] = {{0, "0:00"},
              {31, "0:31"},
              {3599, "59:59"},
              {3600, "1:00:00"},
              {86399, "23:59:59"},
              {86400, "1d 0h"},
              {2 * 86400 + 5 * 3600 + 59, "2d 5h"}};
    for (const auto& c : ca) EXPECT_EQ(DongSuKien::demNguoc(c.giay), c.chu) << c.giay;
}

TEST(DongSuKien, NoAccountOrNothingToShow) {
    EXPECT_FALSE(DongSuKien::tinh(std::nullopt, bayGio, 0));
    EXPECT_FALSE(DongSuKien::tinh(tin(std::nullopt), bayGio, 0));
    // A boss whose times have both passed adds nothing.
    EXPECT_FALSE(DongSuKien::tinh(tin(boss(true, -600, -60)), bayGio, 0));
}

TEST(DongSuKien, BossLines) {
    const struct {
        const char* ten;
        ThongTin::Boss b;
        QString chu;
        bool nong;
    } ca[] = {
        {"open", boss(true, -600, 90), Chu::bossDangMo("Rồng", "1:30"), true},
        {"opens in 299 s", boss(false, 299, 3600), Chu::suKienCon("Boss Rồng", "4:59"), true},
        {"opens in 300 s", boss(false, 300, 3600), Chu::suKienCon("Boss Rồng", "5:00"), false},
        {"open but closed already", boss(true, 120, -5), Chu::suKienCon("Boss Rồng", "2:00"), true},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        const auto d = DongSuKien::tinh(tin(c.b), bayGio, 0);
        ASSERT_TRUE(d);
        EXPECT_EQ(*d, (DongSuKien{c.chu, "/boss", c.nong}));
    }
}

TEST(DongSuKien, UrgentLineWinsAtEveryTick) {
    const ThongTin t = tin(boss(true, -600, 90), {suKien("Giải", sau(600))});
    for (qint64 giay = 0; giay < 30; ++giay)
        EXPECT_EQ(DongSuKien::tinh(t, bayGio, giay)->chu, Chu::bossDangMo("Rồng", "1:30"));
}

TEST(DongSuKien, EventsRotateEverySixTicks) {
    const ThongTin t =
        tin(boss(false, 300, 3600), {suKien("A", sau(31)), suKien("Hỏng", "2026-03-01T25:00:00.5Z"),
                                     suKien("Lạ", "mai"), suKien("B", sau(30)), suKien("C", sau(-3600))});
    const QString boss5 = Chu::suKienCon("Boss Rồng", "5:00");
    const QString a = Chu::suKienCon("A", "0:31");
    const QString b = Chu::suKienDangDien("B");
    const QString c = Chu::suKienDangDien("C");
    const QString mongDoi[] = {boss5, a, b, c, boss5};
    for (qint64 giay = 0; giay < 30; ++giay) {
        const auto d = DongSuKien::tinh(t, bayGio, giay);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->chu, mongDoi[giay / 6]) << giay;
        EXPECT_FALSE(d->nong);
    }
    // Fractional seconds are read too.
    EXPECT_EQ(DongSuKien::tinh(tin(std::nullopt, {suKien("F", "2026-03-01T12:10:00.250Z")}), bayGio, 0)->chu,
              Chu::suKienCon("F", "10:00"));
}
