// The display list: order, numbering, identifiers, menu names and the preview's choice.
#include "core/NgonNgu.h"
#include "dashboard/model/ManHinhQt.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Man = ManHinhQt::Man;

// Reduces a sorted list to its names, so a case compares order alone and a failure prints readable
// names.
QStringList ten(const QList<ManHinh>& ds) {
    QStringList kq;
    for (const ManHinh& m : ds) kq.append(m.ten);
    return kq;
}

}  // namespace

// The cases pin the sort keys one after another: primary first, then smaller left edge, then
// larger y, then the order given. The last one needs a stable sort, since X and Y share a frame.
TEST(ManHinhQt, Order) {
    struct Truong {
        const char* ten;
        QList<Man> vao;
        QStringList ra;
    };
    const QList<Truong> cacCa{
        {"primary first even right of another",
         {{"A", {0, 0, 1920, 1080}, 1, true}, {"Left", {-1920, 0, 1920, 1080}, 1, false}},
         {"A", "Left"}},
        {"others left to right",
         {{"R", {3840, 0, 1920, 1080}, 1, false},
          {"A", {0, 0, 1920, 1080}, 1, true},
          {"M", {1920, 0, 1920, 1080}, 1, false}},
         {"A", "M", "R"}},
        // y grows downward here: the display further down comes first at the same left edge.
        {"lower before higher at the same left edge",
         {{"A", {0, 0, 1920, 1080}, 1, true},
          {"Up", {1920, -1080, 1920, 1080}, 1, false},
          {"Down", {1920, 1080, 1920, 1080}, 1, false}},
         {"A", "Down", "Up"}},
        {"equal places keep the system's order",
         {{"A", {0, 0, 800, 600}, 1, true}, {"X", {800, 0, 800, 600}, 1, false}, {"Y", {800, 0, 800, 600}, 1, false}},
         {"A", "X", "Y"}},
    };
    for (const Truong& t : cacCa) EXPECT_EQ(ten(ManHinhQt::sapXep(t.vao)), t.ra) << t.ten;
}

TEST(ManHinhQt, NumbersPixelsAndIdentifier) {
    // Pixel size is the frame times the scale: 1512x982 at 2 gives 3024x1964, and 1920x1080 at 1.5
    // gives 2880x1620. The infinite scale gives no usable size. Its entry would sort ahead of the
    // second display by left edge, so that display being number 2 shows that dropped entries use
    // up no number.
    const QList<ManHinh> ds =
        ManHinhQt::sapXep({{"Built-in Retina Display", {0, 0, 1512, 982}, 2, true},
                           {"DELL U2720Q", {1512, 0, 1920, 1080}, 1.5, false},
                           {"Broken", {0, 0, 10, 10}, std::numeric_limits<double>::infinity(), false}});
    ASSERT_EQ(ds.size(), 2);  // a display without a pixel size is left out
    EXPECT_EQ(ds[0].so, 1);
    EXPECT_TRUE(ds[0].chinh);
    EXPECT_EQ(ds[0].rong, 3024);
    EXPECT_EQ(ds[0].cao, 1964);
    EXPECT_EQ(ds[0].ma, QStringLiteral("Built-in Retina Display 3024x1964"));
    EXPECT_EQ(ds[1].so, 2);
    EXPECT_FALSE(ds[1].chinh);
    EXPECT_EQ(ds[1].ma, QStringLiteral("DELL U2720Q 2880x1620"));
    // The frame keeps the coordinates it came with; only rong and cao are scaled.
    EXPECT_EQ(ds[1].khung, QRect(1512, 0, 1920, 1080));

    // The language is shared state read when tenHien() is called, so one list can be shown in
    // either language.
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    EXPECT_EQ(ds[0].tenHien(), QStringLiteral("Màn 1 · Built-in Retina Display · 3024×1964 (màn chính)"));
    NgonNgu::datCaiDat(QStringLiteral("en"));
    EXPECT_EQ(ds[1].tenHien(), QStringLiteral("Display 2 · DELL U2720Q · 2880×1620"));
    // Put back so that later tests in the same process don't inherit English.
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

TEST(ManHinhQt, DisplayToPreview) {
    const QList<ManHinh> ds = ManHinhQt::sapXep({{"Main", {0, 0, 1920, 1080}, 1, true},
                                                 {"Big", {1920, 0, 2560, 1440}, 1, false},
                                                 {"Small", {4480, 0, 1920, 1080}, 1, false},
                                                 {"Twin", {6400, 0, 1920, 1080}, 1, false}});
    // An exact identifier match wins, even for the primary display.
    EXPECT_EQ(ManHinh::nenDung(ds, QStringLiteral("Main 1920x1080"))->ten, QStringLiteral("Main"));
    EXPECT_EQ(ManHinh::nenDung(ds, QStringLiteral("Big 2560x1440"))->ten, QStringLiteral("Big"));
    // With no match, the smallest area among the others is taken: 1920x1080 beats 2560x1440. Main
    // is just as small and comes earlier, yet is passed over for being primary.
    EXPECT_EQ(ManHinh::nenDung(ds, QStringLiteral("gone"))->ten, QStringLiteral("Small"));  // earlier of equal areas
    // Only the primary is left, so there is nothing to fall back on and the result is empty.
    EXPECT_FALSE(ManHinh::nenDung(ds.mid(0, 1), QStringLiteral("gone")));
    EXPECT_FALSE(ManHinh::nenDung({}, QString()));
}
