// What each tile writes: texts, sizes and colours for the demonstration snapshot, an empty one
// and the edge values, read from a paint device that records every text.
#include "BangVe.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace bangthu;

namespace {

// The language is a process-wide setting, so it is pinned to English for the literal texts
// compared here and put back to automatic afterwards, even if a test switched it in between.
class BangO : public ::testing::Test {
protected:
    void SetUp() override { NgonNgu::datCaiDat(QStringLiteral("en")); }
    void TearDown() override { NgonNgu::datCaiDat(QStringLiteral("auto")); }

    // The first match in drawing order wins. For a text that two tiles share, such as "°C", that
    // is the GPU ring's, since it is drawn before the CPU ring.
    static std::optional<ChuDaVe> tim(const std::vector<ChuDaVe>& ds, const QString& text) {
        for (const ChuDaVe& c : ds)
            if (c.text == text) return c;
        return std::nullopt;
    }
    static int dem(const std::vector<ChuDaVe>& ds, const QString& text) {
        return static_cast<int>(std::count_if(ds.begin(), ds.end(), [&](const ChuDaVe& c) { return c.text == text; }));
    }
    // The fatal check leaves only this helper, not the calling test: a missing text is reported,
    // its size is not read, and the test goes on with the next one.
    static void co(const std::vector<ChuDaVe>& ds, const QString& text, double mongDoi) {
        const std::optional<ChuDaVe> c = tim(ds, text);
        ASSERT_TRUE(c) << text.toStdString();
        EXPECT_NEAR(c->co, mongDoi, 1e-3) << text.toStdString();
    }
};

// A snapshot with nothing set but a fixed local time, so a test adds just the values it is about.
DuLieuBang trong() {
    DuLieuBang du;
    du.bayGio = QDateTime(QDate(2026, 3, 1), QTime(9, 5));
    return du;
}

}  // namespace

// The hub gives the snapshot's time in UTC; the clock shows it in local time (a POSIX zone, so no
// zone database is needed).
TEST_F(BangO, TheClockShowsAUtcTimeInLocalTime) {
    const QByteArray tz = qgetenv("TZ");
    // POSIX zones count westward, so "ICT-7" is seven hours ahead of UTC and 03:07 UTC reads
    // 10:07. The C library takes up the new value at tzset.
    qputenv("TZ", "ICT-7");
    tzset();
    DuLieuBang du = trong();
    du.bayGio = QDateTime(QDate(2026, 3, 1), QTime(3, 7), Qt::UTC);
    const std::vector<ChuDaVe> ds = ghi("toi", du, 1920, 1080);
    // The zone is restored only after the board has been drawn, because the conversion happens
    // while drawing. A null value means TZ was not set at all, so it is removed again rather than
    // set to an empty string.
    if (tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
    tzset();
    EXPECT_TRUE(tim(ds, QStringLiteral("10:07")));
    EXPECT_FALSE(tim(ds, QStringLiteral("03:07")));
}

TEST_F(BangO, DemoBoardTextsAndSizes) {
    const DuLieuBang du = DuLieuBang::mau();
    const std::vector<ChuDaVe> ds = ghi("toi", du, 1920, 1080);
    const KieuBang& k = KieuBang::theoMa("toi");

    // Clock.
    const QString gio = du.bayGio.toString("HH:mm");
    co(ds, gio, 83.7);
    // The clock text starts at the content's left edge: the 27 margin plus an inset of 0.9 × 27 =
    // 24.3 gives 51.3.
    EXPECT_NEAR(tim(ds, gio)->goc.x(), 51.3, 0.02);
    EXPECT_EQ(tim(ds, gio)->mau, k.chu);
    const QString bai = QStringLiteral("♪ ") + *du.nhacTen + QStringLiteral(" – ") + *du.nhacCaSi;
    co(ds, bai, 20.088);
    EXPECT_EQ(tim(ds, bai)->mau, k.nhan);

    // Rings: the GPU ring is drawn first.
    co(ds, "71", 89.7871);
    co(ds, "63", 89.7871);
    co(ds, "°C", 29.929);
    co(ds, "97% load", 25.4397);
    EXPECT_TRUE(tim(ds, "41% load"));
    co(ds, "GPU", 37.3313);
    co(ds, "M4 Max GPU", 26.6652);
    EXPECT_EQ(tim(ds, "M4 Max GPU")->mau, k.chuNhat);
    EXPECT_TRUE(tim(ds, "M4 Max"));

    // Memory and network.
    co(ds, "RAM", 35.6621);
    co(ds, "19.4 / 48 GB", 32.8091);
    // The demo snapshot carries no vramTong, yet this row shows a total: the same 48 GB as the RAM
    // row.
    EXPECT_TRUE(tim(ds, "11.8 / 48 GB"));
    EXPECT_TRUE(tim(ds, "GPU memory"));
    co(ds, "↓ 3.4 MB/s   ↑ 220 KB/s", 28.5296);
    EXPECT_TRUE(tim(ds, "Network"));

    // Game.
    co(ds, "NOW PLAYING", 16.6061);
    co(ds, "Genshin Impact", 28.1232);
    co(ds, "PLAY TIME", 14.7312);
    // The content of the game tile is 870.9 × 167.4 and the counter takes half its height, 83.7,
    // as this is less than 0.3 of its box's width (about 109.7).
    co(ds, "1:23:00", 83.7);
    EXPECT_EQ(tim(ds, "1:23:00")->mau, k.chu);

    // Chart.
    co(ds, "Temperature, last 6 min", 27.1458);
    for (const char* nhan : {"40°", "60°", "80°"}) co(ds, nhan, 23.0739);
    // Searched from the back, since tim would return the CPU ring's label, which has the same text
    // but another size.
    const auto chuThich = std::find_if(ds.rbegin(), ds.rend(), [](const ChuDaVe& c) { return c.text == "CPU"; });
    EXPECT_NEAR(chuThich->co, 23.0739, 1e-3);  // the chart's legend, drawn after the ring's label
}

TEST_F(BangO, EmptySnapshotShowsDashesAndTheIdleTile) {
    // The uptime of 93784 seconds is 26 hours, 3 minutes and 4 seconds; the seconds are dropped
    // and the hours go past 24.
    const std::vector<ChuDaVe> ds = ghi("toi", trong(), 1920, 1080, 93784);
    EXPECT_EQ(dem(ds, "--"), 4);  // two rings, two memory rows
    EXPECT_EQ(dem(ds, "°C"), 2);
    EXPECT_EQ(tim(ds, "°C")->mau, GiaoDien::timNhat);
    EXPECT_EQ(tim(ds, "Up 26h 3m")->mau, KieuBang::theoMa("toi").chuNhat);
    EXPECT_TRUE(tim(ds, "09:05"));
    EXPECT_TRUE(tim(ds, "Brisnel · TAKING A BREAK"));
    EXPECT_TRUE(tim(ds, "GPU") && tim(ds, "CPU"));
    // Absent values leave their texts out altogether instead of leaving a label with nothing
    // behind it.
    for (const ChuDaVe& c : ds) {
        EXPECT_FALSE(c.text.contains("load")) << c.text.toStdString();
        EXPECT_NE(c.text, "Network");
        EXPECT_NE(c.text, "M4 Max");
    }
    // A vanished reading with the rates present still has the network row.
    DuLieuBang du = trong();
    // One rate is enough to bring the row back, and a rate of zero counts as present, unlike a
    // missing one.
    du.mangVao = 0;
    EXPECT_TRUE(tim(ghi("toi", du, 1920, 1080), "↓ 0 KB/s   ↑ --"));
}

// The unit's colour follows the raw temperature, not the rounded number: 79.9 and 80.0 both read
// "80", but only the second gets the hot colour, and 59.99 reads "60" in the cool one. Halves
// round away from zero here, so 96.5 gives 97 and -0.5 gives -1. A finite but absurd 1e300 is
// treated as no reading.
TEST_F(BangO, RingNumberUnitColourAndLoad) {
    struct Truong {
        const char* ma;
        std::optional<double> t;
        std::optional<double> l;
        QString so;
        QColor donVi;
        QString tai;
    };
    // The unit's colour for readings under 60 in this style.
    const QColor lanh(129, 140, 248);
    const QList<Truong> cacCa{
        {"toi", 79.9, 40, "80", GiaoDien::timSang, "40% load"},
        {"toi", 80.0, 96.5, "80", GiaoDien::hong, "97% load"},
        {"toi", 59.99, 0.4, "60", lanh, "0% load"},
        {"toi", 71.5, std::nan(""), "72", GiaoDien::timSang, ""},
        {"toi", -0.5, 120, "-1", lanh, "120% load"},
        {"toi", 150, 10, "150", GiaoDien::hong, "10% load"},
        {"toi", std::nan(""), 10, "--", GiaoDien::timNhat, "10% load"},
        {"toi", 1e300, 10, "--", GiaoDien::timNhat, "10% load"},
        {"vong", 30, 10, "30", KieuBang::doDam(), "10% load"},
        {"vong", std::nullopt, 10, "--", KieuBang::doDam(), "10% load"},
    };
    for (const Truong& t : cacCa) {
        SCOPED_TRACE(t.so.toStdString());
        DuLieuBang du = trong();
        SoDo d;
        d.gpuDo = t.t;
        d.gpuTai = t.l;
        du.d = d;
        const std::vector<ChuDaVe> ds = ghi(t.ma, du, 1920, 1080);
        // The GPU ring's texts come before the CPU ring's, whose values are all absent.
        EXPECT_TRUE(tim(ds, t.so));
        EXPECT_EQ(tim(ds, "°C")->mau, t.donVi);
        // An empty expectation means no load text anywhere on the board; the CPU ring has no load
        // in this snapshot and cannot supply one.
        if (t.tai.isEmpty())
            EXPECT_EQ(std::count_if(ds.begin(), ds.end(), [](const ChuDaVe& c) { return c.text.contains("load"); }), 0);
        else
            EXPECT_TRUE(tim(ds, t.tai));
    }
}

TEST_F(BangO, MusicPausedAndGameWithoutStart) {
    DuLieuBang nghe = trong();
    nghe.nhacTen = QStringLiteral("Title");
    nghe.nhacCaSi = QString();
    std::vector<ChuDaVe> ds = ghi("toi", nghe, 2560, 720);
    EXPECT_TRUE(tim(ds, "LISTENING"));
    EXPECT_TRUE(tim(ds, "♪ Title"));  // no dash without an artist
    // The tile's base size is 0.09 of its content width, 0.09 × 491.53 = 44.2378. The title is
    // drawn at 1.05 of it and the artist at 0.7, which gives 30.9665.
    co(ds, "Title", 1.05 * 44.2378);
    nghe.nhacCaSi = QStringLiteral("Someone");
    ds = ghi("toi", nghe, 2560, 720);
    co(ds, "Someone", 30.9665);
    EXPECT_TRUE(tim(ds, "♪ Title – Someone"));

    DuLieuBang dung = trong();
    // An artist without a title does not count as music, so the idle tile and the uptime stay.
    dung.nhacCaSi = QStringLiteral("Someone");
    ds = ghi("toi", dung, 2560, 720, 60);
    EXPECT_TRUE(tim(ds, "Brisnel · TAKING A BREAK"));
    EXPECT_TRUE(tim(ds, "Up 0h 1m"));

    // The copy still has its music, which shows that a game takes the tile over from it. With no
    // start time the counter stands at 0:00.
    DuLieuBang choi = nghe;
    choi.gameTen = QStringLiteral("Game");
    ds = ghi("toi", choi, 2560, 720);
    EXPECT_TRUE(tim(ds, "NOW PLAYING"));
    co(ds, "0:00", 147.4595);
    EXPECT_FALSE(tim(ds, "LISTENING"));
}

TEST_F(BangO, MemoryFiguresRoundAsPrintfAndNonFiniteOnesAreMissing) {
    DuLieuBang du = trong();
    SoDo d;
    // These are exact binary halves, and they go to the even digit: 0.25 gives 0.2, 16.5 gives 16
    // and 17.5 gives 18. The rates of 512 and 2560 bytes are 0.5 and 2.5 KB, hence 0 and 2.
    d.ram = 0.25;
    d.ramTong = 16.5;
    d.vram = 2.5;
    d.vramTong = 17.5;
    du.d = d;
    du.mangVao = 512;
    du.mangRa = 2560;
    std::vector<ChuDaVe> ds = ghi("toi", du, 1920, 1080);
    EXPECT_TRUE(tim(ds, "0.2 / 16 GB"));
    EXPECT_TRUE(tim(ds, "2.5 / 18 GB"));
    EXPECT_TRUE(tim(ds, "↓ 0 KB/s   ↑ 2 KB/s"));

    d.ram = std::nan("");
    d.ramTong = INFINITY;
    d.vram = 11.8;
    // With its own total gone and the RAM total infinite, no total is left to show, so the row
    // falls back to the used figure alone.
    d.vramTong.reset();
    du.d = d;
    du.mangVao = std::nan("");
    du.mangRa = -INFINITY;
    ds = ghi("toi", du, 1920, 1080);
    EXPECT_EQ(dem(ds, "--"), 3);  // the two rings without temperatures, and RAM
    EXPECT_TRUE(tim(ds, "11.8 GB"));
    EXPECT_TRUE(tim(ds, "↓ --   ↑ --"));
    for (const ChuDaVe& c : ds) {
        EXPECT_FALSE(c.text.contains("nan") || c.text.contains("inf")) << c.text.toStdString();
    }
}

namespace {

// A recorded text's advance, measured as the board measures it.
double rongChu(const ChuDaVe& c) {
    // Font metrics depend on the resolution of the device they are given, so an image of one pixel
    // is enough; nothing is drawn on it.
    QImage thietBi(1, 1, QImage::Format_ARGB32);
    return QFontMetricsF(GiaoDien::font(c.co, c.dam ? QFont::Bold : QFont::Normal), &thietBi).horizontalAdvance(c.text);
}

// Gives an empty rectangle when the layout has no such tile, as with the chart in the single-row
// layout.
QRectF noiDungO(const QSizeF& co, BangPhuView::O loai) {
    for (const BangPhuView::O_& o : BangPhuView::boTri(co))
        if (o.loai == loai) return BangPhuView::noiDung(o.r, BangPhuView::dem(co));
    return {};
}

}  // namespace

// On bar screens the play-time counter, the time, the date and the sample track are whole inside
// their tiles; the counter keeps the size the tile gives it where that fits.
TEST_F(BangO, BarScreensKeepTheCounterAndTheClockWhole) {
    DuLieuBang du = DuLieuBang::mau();
    // A Wednesday in September: the longest English date line.
    du.bayGio = QDateTime(QDate(2026, 9, 30), QTime(23, 58));
    // 4980 seconds is 1:23:00, the text looked up below.
    du.gameBatDau = du.bayGio.addSecs(-4980);
    for (const char* nn : {"vi", "en"}) {
        NgonNgu::datCaiDat(QString::fromLatin1(nn));
        // The first three sizes are at least 2.6 times as wide as high and give the single row;
        // the last gives the middle layout, where the counter does not need to shrink.
        for (const QSizeF& co : {QSizeF(1920, 480), QSizeF(2560, 720), QSizeF(1024, 384), QSizeF(1920, 1080)}) {
            SCOPED_TRACE(std::string(nn) + " " + std::to_string(int(co.width())) + "x" +
                         std::to_string(int(co.height())));
            const std::vector<ChuDaVe> ds = ghi("toi", du, co.width(), co.height());
            const QRectF gio = noiDungO(co, BangPhuView::O::gio);
            const QRectF game = noiDungO(co, BangPhuView::O::game);
            const QString bai = QStringLiteral("♪ ") + *du.nhacTen + QStringLiteral(" – ") + *du.nhacCaSi;
            for (const auto& [text, hop] :
                 {std::pair{QStringLiteral("23:58"), gio}, std::pair{Chu::bangNgay(du.bayGio), gio},
                  std::pair{bai, gio}, std::pair{QStringLiteral("1:23:00"), game}}) {
                const std::optional<ChuDaVe> c = tim(ds, text);
                ASSERT_TRUE(c) << text.toStdString();
                // The recorded position is the start of the baseline, so the right edge has to
                // come from the measured advance. The slack of 0.05 absorbs rounding.
                EXPECT_GE(c->goc.x(), hop.left() - 0.05) << text.toStdString();
                EXPECT_LE(c->goc.x() + rongChu(*c), hop.right() + 0.05) << text.toStdString();
            }
            // The counter fills its box's width where it had to shrink, and keeps its size elsewhere.
            const std::optional<ChuDaVe> dem = tim(ds, "1:23:00");
            // Repeats the tile's own split: a content wider than 1.7 times its height gives the
            // counter the right 42%, a narrower one gives it what is left under 3.7 base sizes of
            // text.
            const bool rong = game.width() > 1.7 * game.height();
            const double f = std::min(0.09 * game.width(), 0.16 * game.height());
            const QRectF bc =
                rong ? QRectF(game.left() + 0.58 * game.width(), game.top(), 0.42 * game.width(), game.height())
                     : QRectF(game.left(), game.top() + 3.7 * f, game.width(), game.height() - 3.7 * f);
            // The size before any shrinking. A counter drawn smaller than this must fill over 95%
            // of the box, so it was not reduced more than the width required.
            const double coPhan = std::min(0.3 * bc.width(), 0.5 * bc.height());
            if (dem->co < coPhan - 1e-6) {
                EXPECT_GT(rongChu(*dem), 0.95 * bc.width());
            }
            if (co == QSizeF(1920, 1080)) {
                EXPECT_NEAR(dem->co, coPhan, 1e-3);
            }
        }
    }
}

TEST_F(BangO, TinyBoardSkipsTextsUnderFivePoints) {
    const DuLieuBang du = DuLieuBang::mau();
    // One size for each arrangement: 130 / 50 is exactly 2.6, 90 / 60 is 1.5 and the square is the
    // tall layout at the smallest side that still draws.
    for (const QSizeF& c : {QSizeF(130, 50), QSizeF(90, 60), QSizeF(50, 50)}) {
        for (const ChuDaVe& t : ghi("kinh", du, c.width(), c.height())) {
            // The ring numbers and the chart legend are drawn at any size.
            const bool luonVe = t.text == "71" || t.text == "63" || t.text == "CPU" || t.text == "GPU";
            if (!luonVe) {
                EXPECT_GE(t.co, 5) << t.text.toStdString();
            }
        }
    }
    EXPECT_TRUE(ghi("toi", du, 49.9, 400).empty());
}
