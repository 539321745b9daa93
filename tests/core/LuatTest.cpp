/*
 * Checks the helpers for the base address, data folders, number rounding and formatting, web
 * addresses and service dates. Most tests walk a table of inputs and expected results and name the
 * input when a row fails. The address test changes an environment variable and the formatting test
 * holds a locale guard, so both touch state shared by the whole process.
 */
#include "core/Luat.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <optional>

TEST(Luat, BaseAddressFromTheEnvironment) {
    struct Ca {
        std::optional<const char*> bien;
        QString goc;
    };
    const Ca cases[] = {
        {std::nullopt, QString::fromLatin1(Luat::gocMacDinh)},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080///", "http://127.0.0.1:8080"},
        {"//http://h/a/b/", "http://h/a/b"},
        {"", ""},
        {"///", ""},
        {"http://h/ ", "http://h/ "},
        {" http://h", " http://h"},
    };
    for (const Ca& c : cases) {
        SCOPED_TRACE(c.bien.value_or("(unset)"));
        if (c.bien)
            qputenv("BRISNEL_TEVRIK_URL", *c.bien);
        else
            qunsetenv("BRISNEL_TEVRIK_URL");
        EXPECT_EQ(Luat::goc(), c.goc);
    }
    qunsetenv("BRISNEL_TEVRIK_URL");
    const QString macDinh = QString::fromLatin1(Luat::gocMacDinh);
    EXPECT_TRUE(macDinh.startsWith("https://"));
    EXPECT_FALSE(macDinh.endsWith('/'));
}

TEST(Luat, FoldersLiveInTheUserDataFolderAndExist) {
    const QString goc = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Stops before the folder functions run, since the checks below expect them to leave real
    // directories on disk.
    ASSERT_TRUE(goc.startsWith(QDir::homePath())) << "tests must run in a temporary home";
    EXPECT_EQ(Luat::thuMuc(), QDir(goc).filePath("Quorvel"));
    EXPECT_EQ(Luat::thuMucTevrik(), QDir(goc).filePath("Brisnel Tevrik Agent"));
    EXPECT_TRUE(QFileInfo(Luat::thuMuc()).isDir());
    EXPECT_TRUE(QFileInfo(Luat::thuMucTevrik()).isDir());
}

// 45.25 is exact in binary, so it is a true half at one decimal: scaled by ten it is 452.5, which
// goes to 453 and gives 45.3.
TEST(Luat, RoundingHalvesAwayFromZero) {
    struct Ca {
        double x;
        int soLe;
        double ketQua;
    };
    const Ca cases[] = {
        {45.5, 0, 46},
        {44.49, 0, 44},
        {0.5, 0, 1},
        {-0.5, 0, -1},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {45.25, 1, 45.3},
        {-45.25, 1, -45.3},
        {12.44, 1, 12.4},
        {7.0, 1, 7.0},
        // Scaling these would overflow; they stay as they are.
        {1.7e308, 1, 1.7e308},
        {-1.7e308, 1, -1.7e308},
    };
    for (const Ca& c : cases) EXPECT_DOUBLE_EQ(Luat::lamTron(c.x, c.soLe), c.ketQua) << c.x << " @" << c.soLe;
    EXPECT_TRUE(std::isnan(Luat::lamTron(std::numeric_limits<double>::quiet_NaN())));
}

// 2.5 gives "2" here but 3 from lamTron, so the two are not interchangeable. A negative value that
// rounds to zero keeps its sign.
TEST(Luat, FixedFiguresAsPrintfWritesThemWithAPoint) {
    const testsupport::CommaLocale phay;
    const struct {
        double x;
        int soLe;
        const char* chu;
    } cacCa[] = {
        // Exact halves go to the even neighbour; 0.35 is stored just below its half.
        {16.5, 0, "16"},
        {17.5, 0, "18"},
        {0.5, 0, "0"},
        {2.5, 0, "2"},
        {-2.5, 0, "-2"},
        {0.25, 1, "0.2"},
        {0.35, 1, "0.3"},
        {1.25, 1, "1.2"},
        {19.4, 1, "19.4"},
        {48, 0, "48"},
        {3.4000000000000004, 1, "3.4"},
        {1e21, 0, "1000000000000000000000"},
        {-0.4, 0, "-0"},
    };
    for (const auto& c : cacCa) EXPECT_EQ(Luat::coDinh(c.x, c.soLe), QString::fromLatin1(c.chu)) << c.x;
    // The longest finite value still comes out whole.
    EXPECT_EQ(Luat::coDinh(-std::numeric_limits<double>::max(), 1).size(), 1 + 309 + 2);
}

namespace {

// The optional lets a row hold a moment or nothing. Impossible date parts would give a filled
// optional with an invalid QDateTime inside.
std::optional<QDateTime> utc(int nam, int thang, int ngay, int gio, int phut, int giay, int ms = 0) {
    return QDateTime(QDate(nam, thang, ngay), QTime(gio, phut, giay, ms), Qt::UTC);
}

}  // namespace

TEST(Luat, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://velmora.test/a.png", true}, {"HTTP://velmora.test", true},
        {"http://127.0.0.1:8080/x", true},    {"file:///etc/passwd", false},
        {"ftp://velmora.test/q.zip", false},  {"https:///no-host", false},
        {"velmora.test/a.png", false},        {"", false},
    };
    for (const auto& [diaChi, web] : cases)
        EXPECT_EQ(Luat::laDiaChiWeb(QUrl(QString::fromLatin1(diaChi), QUrl::StrictMode)), web) << diaChi;
}

// chuan needs a fraction of a second and khongLe refuses one, so no row satisfies both. The offset
// is subtracted to reach UTC: 01:00 at +02:00 on 1 January is 23:00 on 31 December. A date without
// a zone is refused by both.
TEST(ISO8601DateFormatter, StrictReadersOfServiceDates) {
    struct Ca {
        const char* chu;
        std::optional<QDateTime> chuan;
        std::optional<QDateTime> khongLe;
    };
    const std::optional<QDateTime> khong;
    const Ca cases[] = {
        {"2026-03-01T19:30:00.250Z", utc(2026, 3, 1, 19, 30, 0, 250), khong},
        {"2026-03-01T19:30:00.5-02:30", utc(2026, 3, 1, 22, 0, 0, 500), khong},
        {"2026-03-01T19:30:00.123456+00:00", utc(2026, 3, 1, 19, 30, 0, 123), khong},
        {"2026-03-01T19:30:00Z", khong, utc(2026, 3, 1, 19, 30, 0)},
        {"2026-03-01T19:30:00+07:00", khong, utc(2026, 3, 1, 12, 30, 0)},
        {"2026-03-01t01:00:00z", khong, utc(2026, 3, 1, 1, 0, 0)},
        {"2026-01-01T01:00:00+02:00", khong, utc(2025, 12, 31, 23, 0, 0)},
        {"2026-03-01T19:30:00", khong, khong},
        {"2026-03-01T19:30:00.250", khong, khong},
        {"2026-03-01", khong, khong},
        {"2026-03-01 19:30:00Z", khong, khong},
        {"2026-03-01T19:30Z", khong, khong},
        {"2026-03-01T19:30:00+0700", khong, khong},
        {"2026-03-01T19:30:00+07", khong, khong},
        {"2026-03-01T19:30:00.Z", khong, khong},
        {"2026-03-01T19:30:00Zx", khong, khong},
        {" 2026-03-01T19:30:00Z", khong, khong},
        {"2026-3-01T19:30:00Z", khong, khong},
        {"2026-02-30T19:30:00Z", khong, khong},
        {"2026-13-01T19:30:00Z", khong, khong},
        {"2026-03-01T24:00:00Z", khong, khong},
        {"2026-03-01T19:60:00Z", khong, khong},
        {"2026-03-01T19:30:00+24:00", khong, khong},
        {"", khong, khong},
    };
    for (const Ca& c : cases) {
        SCOPED_TRACE(c.chu);
        EXPECT_EQ(ISO8601DateFormatter::chuan(c.chu), c.chuan);
        EXPECT_EQ(ISO8601DateFormatter::khongLe(c.chu), c.khongLe);
        // doc accepts what either reader accepts. QDateTime equality compares moments, so a result
        // kept in its own offset would match too.
        EXPECT_EQ(ISO8601DateFormatter::doc(QString::fromLatin1(c.chu)), c.chuan ? c.chuan : c.khongLe);
    }
    EXPECT_EQ(ISO8601DateFormatter::doc(std::nullopt), khong);
}
