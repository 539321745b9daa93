// The real dashboard window driven by the hub: placing, redrawing, and its keys and clicks.
#include "KhayGia.h"

#include "core/NgonNgu.h"
#include "dashboard/CuaSoBang.h"
#include "platform/WindowStates.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>

using namespace khaythu;
using testsupport::spinUntil;

namespace {

// Stands in for the desktop's window handling and counts the requests made with a real window.
struct TrangThaiGhi : WindowStates {
    int lan = 0;
    void keepAboveOnAllDesktops(QWindow* w) override {
        if (w) ++lan;
    }
};

// Runs the hub with a real `CuaSoBang`. The hub owns the window; `cuaSo` only points at it, stays
// null until the hub calls the factory, and is valid no longer than the hub.
class CuaSoBangThu : public KhayThu {
protected:
    CuaSoBang* cuaSo = nullptr;
    std::shared_ptr<TrangThaiGhi> trangThai = std::make_shared<TrangThaiGhi>();
    ManHinh man;

    // The display is described from the real primary screen, so the window's geometry can be
    // compared with it exactly. It must be in the list before the hub is built.
    void taoVoiCuaSo() {
        QScreen* s = QGuiApplication::primaryScreen();
        man.so = 1;
        man.ten = QStringLiteral("Screen");
        man.khung = s->geometry();
        man.rong = man.khung.width();
        man.cao = man.khung.height();
        man.ma = QStringLiteral("Screen %1x%2").arg(man.rong).arg(man.cao);
        man.chinh = true;
        manHinh->ds = {man};
        auto pt = phuThuoc();
        pt.cuaSoBang = [this](Khay& k) -> std::unique_ptr<CongBang> {
            auto c = std::make_unique<CuaSoBang>(k, trangThai);
            // Noted before ownership passes to the hub. A second call of the factory would
            // overwrite it, which is how a test can tell whether the window was reused.
            cuaSo = c.get();
            return c;
        };
        khay = std::make_unique<Khay>(std::move(pt));
        // The first tick must be over, so that no test starts in the middle of one.
        ASSERT_TRUE(spinUntil([&] { return khay->giay() >= 1 && !khay->dangBan(); }));
    }

    void hien() {
        khay->moBang(man);
        ASSERT_NE(cuaSo, nullptr);
        ASSERT_TRUE(spinUntil([&] { return cuaSo->isVisible(); }));
    }
};

}  // namespace

TEST_F(CuaSoBangThu, CoversTheDisplayAndFollowsTheStyle) {
    taoVoiCuaSo();
    hien();
    EXPECT_EQ(cuaSo->geometry(), man.khung);
    EXPECT_TRUE(cuaSo->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(cuaSo->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(cuaSo->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(trangThai->lan, 1);
    EXPECT_EQ(cuaSo->bangSong()->geometry(), cuaSo->rect());
    EXPECT_TRUE(khay->bangDangHien());

    // The style reaches the board through the event loop, so it is waited for rather than checked
    // at once.
    khay->datMauBang(QStringLiteral("neon"));
    EXPECT_TRUE(spinUntil([&] { return cuaSo->bangSong()->kieu().ma == QStringLiteral("neon"); }));
    // A new snapshot reaches the board.
    testsupport::syncWait(khay->nhip());
    EXPECT_TRUE(spinUntil([&] { return cuaSo->bangSong()->du() == khay->duLieuBang(); }));

    // Shown on another display while up: the one window moves there.
    ManHinh khac = man;
    khac.so = 2;
    khac.ma = QStringLiteral("Other 640x480");
    // `right()` is the last column inside the rectangle, so one more is the first column outside:
    // a display 1920 wide from 0 gives 1919 + 1 = 1920, and the two do not overlap.
    khac.khung = QRect(man.khung.right() + 1, 0, 640, 480);
    khay->moBang(khac);
    EXPECT_EQ(cuaSo->geometry(), khac.khung);
    EXPECT_TRUE(cuaSo->isVisible());
    EXPECT_EQ(khay->caiDat().bangMan, khac.ma);
    khay->moBang(man);
    EXPECT_EQ(cuaSo->geometry(), man.khung);

    // Shown again after being turned off: the same window, asked again to stay above.
    CuaSoBang* truoc = cuaSo;
    khay->tatBang();
    EXPECT_FALSE(cuaSo->isVisible());
    hien();
    EXPECT_EQ(cuaSo, truoc);
    // One request for each time the window came up from hidden; the two moves between displays
    // while it was visible added none.
    EXPECT_EQ(trangThai->lan, 2);
}

TEST_F(CuaSoBangThu, ShowsTheFrameItsWorkerDrew) {
    taoVoiCuaSo();
    hien();
    BangSong* song = cuaSo->bangSong();
    // Listening starts before the style changes, so the frame that change causes cannot be missed.
    QSignalSpy daVe(song, &BangSong::daVeDoi);
    khay->datMauBang(QStringLiteral("neon"));
    // A finished frame alone is not enough: another may still be in work, and the window would
    // then be compared while it is about to change.
    ASSERT_TRUE(spinUntil([&] { return daVe.count() >= 1 && !song->dangVe(); }));
    ASSERT_EQ(song->kieu().ma, QStringLiteral("neon"));
    QImage cuaSoVe(song->size(), QImage::Format_RGB32);
    song->render(&cuaSoVe);
    // The same board drawn here, directly, from what the window was given.
    BangPhuView bang(song->kieu(), song->du());
    // Same size and format as the window's picture, so pixels can be compared value by value.
    QImage truc(song->size(), QImage::Format_RGB32);
    QPainter p(&truc);
    bang.ve(p, song->size());
    // Painting has to be finished before the image is read.
    p.end();
    // Counts differing pixels, each comparison adding 0 or 1. The limit is one in a hundred: at
    // 1920 × 1080, fewer than 20736.
    int khac = 0;
    for (int y = 0; y < truc.height(); ++y)
        for (int x = 0; x < truc.width(); ++x) khac += truc.pixel(x, y) != cuaSoVe.pixel(x, y);
    // Nothing differs but, across a minute's turn, the uptime line.
    EXPECT_LT(khac, truc.width() * truc.height() / 100);
}

// A single click and an ordinary key leave the board up; Escape and a double click turn it off,
// and the saved setting goes off with it, not just the window.
TEST_F(CuaSoBangThu, KeysAndClicks) {
    taoVoiCuaSo();
    hien();
    const QPoint giua = cuaSo->rect().center();

    QTest::mouseClick(cuaSo, Qt::LeftButton, {}, giua);
    EXPECT_TRUE(cuaSo->isVisible());
    QTest::keyClick(cuaSo, Qt::Key_A);
    EXPECT_TRUE(cuaSo->isVisible());
    QTest::keyClick(cuaSo, Qt::Key_Escape);
    EXPECT_FALSE(cuaSo->isVisible());
    EXPECT_FALSE(khay->bangDangHien());
    EXPECT_FALSE(khay->caiDat().bangBat);

    hien();
    QTest::mouseDClick(cuaSo, Qt::LeftButton, {}, giua);
    EXPECT_FALSE(cuaSo->isVisible());
    EXPECT_FALSE(khay->caiDat().bangBat);
}

// The language is set before the hub is built because the menu text is compared in English; it is
// global, so the last line puts it back for other tests.
TEST_F(CuaSoBangThu, RightClickPopsTheMenuBuiltThen) {
    NgonNgu::datCaiDat(QStringLiteral("en"));
    taoVoiCuaSo();
    hien();
    QTest::mouseClick(cuaSo, Qt::RightButton, {}, cuaSo->rect().center());
    QMenu* menu = cuaSo->menuDangMo();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(cuaSo->isVisible());
    // No tick starts while the menu is open.
    EXPECT_TRUE(khay->dangTamDung());
    const QList<QAction*> ds = menu->actions();
    ASSERT_EQ(ds.size(), 5);
    EXPECT_EQ(ds[0]->text(), man.tenHien());
    EXPECT_TRUE(ds[0]->isChecked());
    EXPECT_TRUE(ds[1]->isSeparator());
    ASSERT_NE(ds[2]->menu(), nullptr);
    EXPECT_EQ(ds[2]->menu()->actions().size(), 5);
    // No style has been picked in this test, so the first one carries the mark.
    EXPECT_TRUE(ds[2]->menu()->actions().at(0)->isChecked());
    EXPECT_EQ(ds[4]->text(), QStringLiteral("Turn off dashboard"));

    ds[2]->menu()->actions().at(3)->trigger();
    EXPECT_EQ(khay->caiDat().bangMau, QStringLiteral("neon"));
    ds[4]->trigger();
    EXPECT_FALSE(cuaSo->isVisible());
    EXPECT_FALSE(khay->bangDangHien());
    // `trigger()` runs an action without closing the menu, so it is closed by hand; that is what
    // lets the ticks go on.
    menu->close();
    EXPECT_FALSE(khay->dangTamDung());
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}
