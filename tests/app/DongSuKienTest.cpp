/*
 * Checks the one-line text that DongSuKien::tinh builds from an account's boss and coming events,
 * for a given moment and tick. The helpers build accounts whose times are offsets in seconds from
 * one fixed moment, so the expected countdowns are exact and no real clock is read. The tests go
 * from the countdown format to which line is chosen, how lines take turns by tick, and where the
 * name sits inside the text.
 */
#include "app/DongSuKien.h"

#include "core/Chu.h"
#include "core/ChuNgoai.h"
#include "core/NgonNguTam.h"

#include <gtest/gtest.h>

namespace {

// Given in UTC, so the strings made from it don't depend on the machine's time zone.
const QDateTime bayGio = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);

// A negative offset gives a time already past.
QString sau(qint64 giay) {
    return bayGio.addSecs(giay).toString(Qt::ISODate);
}

// Both offsets count from bayGio: first the opening, then the closing.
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
    // From 86400 s on, the format changes from a clock to days and hours, and the rest is dropped:
    // 2 days, 5 hours and 59 s give "2d 5h".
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
    // The name's place: after "Boss " in the open boss's line; "Boss Rồng" is the name of a
    // boss about to open.
    const struct {
        // An unopened boss is urgent below 300 s, so 299 and 300 sit on either side of the limit.
        // In the last row the flag says open but the closing time has passed, so the line counts
        // down to the opening 120 s away.
        const char* ten;
        ThongTin::Boss b;
        QString chu;
        bool nong;
        // Start and length in characters: "Rồng" is 4 long after the 5 of "Boss ", while "Boss
        // Rồng" is 9 from the start.
        qsizetype tenTu, tenDai;
    } ca[] = {
        {"open", boss(true, -600, 90), Chu::bossDangMo("Rồng", "1:30"), true, 5, 4},
        {"opens in 299 s", boss(false, 299, 3600), Chu::suKienCon("Boss Rồng", "4:59"), true, 0, 9},
        {"opens in 300 s", boss(false, 300, 3600), Chu::suKienCon("Boss Rồng", "5:00"), false, 0, 9},
        {"open but closed already", boss(true, 120, -5), Chu::suKienCon("Boss Rồng", "2:00"), true, 0, 9},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        const auto d = DongSuKien::tinh(tin(c.b), bayGio, 0);
        ASSERT_TRUE(d);
        EXPECT_EQ(*d, (DongSuKien{c.chu, "/boss", c.nong, c.tenTu, c.tenDai}));
    }
}

TEST(DongSuKien, UrgentLineWinsAtEveryTick) {
    // The event 600 s away would take its turn if the open boss were not urgent; 30 ticks cover
    // five turns of six.
    const ThongTin t = tin(boss(true, -600, 90), {suKien("Giải", sau(600))});
    for (qint64 giay = 0; giay < 30; ++giay)
        EXPECT_EQ(DongSuKien::tinh(t, bayGio, giay)->chu, Chu::bossDangMo("Rồng", "1:30"));
}

TEST(DongSuKien, EventsRotateEverySixTicks) {
    // The two unreadable times get no turn. An event 30 s away already counts as happening, one 31
    // s away still counts down, and one begun an hour ago still shows.
    const ThongTin t =
        tin(boss(false, 300, 3600), {suKien("A", sau(31)), suKien("Hỏng", "2026-03-01T25:00:00.5Z"),
                                     suKien("Lạ", "mai"), suKien("B", sau(30)), suKien("C", sau(-3600))});
    const QString boss5 = Chu::suKienCon("Boss Rồng", "5:00");
    const QString a = Chu::suKienCon("A", "0:31");
    const QString b = Chu::suKienDangDien("B");
    const QString c = Chu::suKienDangDien("C");
    // Four lines make a round of 24 ticks, so tick 24 (24 / 6 = 4) is back at the boss.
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

// The line says where the name lies, so a view that must cut it keeps the words around it: the
// name as the line holds it (isolated when it is right-to-left), and the line's own words before
// and after, in both languages.
TEST(DongSuKien, TheLineSaysWhereTheNameLies) {
    const QString hebrew = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    const struct {
        const char* ngon;
        bool bossMo;
        // Seconds to the closing for an open boss, otherwise to the event's start.
        qint64 sau;
        const char* truoc;
        const char* sauTen;
    } ca[] = {
        {"en", true, 90, "Boss ", " is open · 1:30 left"},
        {"vi", true, 90, "Boss ", " đang mở · còn 1:30"},
        {"en", false, 600, "", " · in 10:00"},
        {"vi", false, 600, "", " · còn 10:00"},
        {"en", false, -60, "", " · happening now"},
        {"vi", false, -60, "", " · đang diễn ra"},
    };
    for (const auto& c : ca) {
        NgonNguTam nn(QString::fromLatin1(c.ngon));
        for (const QString& ten : {QStringLiteral("Rồng Lửa (Hard)"), hebrew + QStringLiteral(" 12")}) {
            SCOPED_TRACE(
                (QString::fromLatin1(c.ngon) + QLatin1Char(' ') + QString::number(c.sau) + QLatin1Char(' ') + ten)
                    .toStdString());
            const ThongTin t = c.bossMo ? tin(ThongTin::Boss{ten, true, sau(-600), sau(c.sau), std::nullopt})
                                        : tin(std::nullopt, {suKien(ten, sau(c.sau))});
            const auto d = DongSuKien::tinh(t, bayGio, 0);
            ASSERT_TRUE(d);
            // The three pieces together make up the whole line, so no character goes unchecked;
            // the name's length is that of its isolated form.
            EXPECT_EQ(d->chu.left(d->tenTu), QString::fromUtf8(c.truoc));
            EXPECT_EQ(d->chu.mid(d->tenTu, d->tenDai), ChuNgoai::coLap(ten));
            EXPECT_EQ(d->chu.mid(d->tenTu + d->tenDai), QString::fromUtf8(c.sauTen));
        }
    }
}
