// The assistant panel on a real X server, opened by the hub over the real main window at 1500 × 920
// (under the whole panel), with no compositor, with one, and with one coming or going between two
// showings: the screen is read back where the panel's corners are cut and where it draws.
#include "app/KhayGia.h"
#include "assistant/CuaSoVessa.h"
#include "assistant/VessaView.h"
#include "platform/linux/X11Compositor.h"
#include "platform/linux/X11WindowGround.h"
#include "platform/linux/X11WindowStates.h"
#include "platform/linux/XcbHelpers.h"
#include "support/ChupThu.h"
#include "support/ChayTrenX.h"
#include "ui/CuaSoChinh.h"
#include "ui/DieuHuong.h"
#include "ui/MauSac.h"
#include "ui/TimCheDo.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using testsupport::gan;
using testsupport::spinUntil;

// What the screen shows at `p`, read from the root window.
QColor manHinhTai(QPoint p) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return {};
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Xcb::Reply<xcb_get_image_reply_t> r(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(p.x()),
                                          static_cast<int16_t>(p.y()), 1, 1, ~0u),
                            nullptr),
        &std::free);
    if (!r || xcb_get_image_data_length(r.get()) < 4) return {};
    const uint8_t* d = xcb_get_image_data(r.get());
    return QColor(d[2], d[1], d[0]);
}

std::string ten(const QColor& c) {
    return c.name().toStdString();
}

class CuaSoVessaX : public khaythu::KhayThu {
protected:
    QTemporaryDir thuMuc;
    DieuHuong dh;
    CuaSoVessa* panel = nullptr;
    std::unique_ptr<CuaSoChinh> cuaSo;
    QProcess compositor;

    void TearDown() override {
        cuaSo.reset();
        dungCompositor();
        khay.reset();
        KhayThu::TearDown();
    }

    void chayCompositor() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("QUORVEL_THU_X"));
        compositor.setProcessEnvironment(env);
        compositor.start(QStringLiteral("xcompmgr"), {});
        ASSERT_TRUE(compositor.waitForStarted());
        ASSERT_TRUE(spinUntil([] { return X11Compositor::runsForApplication(); }));
    }

    void dungCompositor() {
        if (compositor.state() == QProcess::NotRunning) return;
        compositor.terminate();
        compositor.waitForFinished(10000);
        EXPECT_TRUE(spinUntil([] { return !X11Compositor::runsForApplication(); }));
    }

    // The hub with the panel this system makes, and the main window at 1500 × 920, centred, solid
    // (so that what lies under the panel's corners looks the same with a compositor or without).
    void taoCuaSo() {
        Khay::PhuThuoc pt = phuThuoc();
        CuaSoVessa::TuyChon tc;
        tc.coCompositor = [] { return X11Compositor::runsForApplication(); };
        tc.giuTren = [t = std::make_shared<X11WindowStates>()](QWindow* w) { t->keepAboveOnAllDesktops(w); };
        tc.toNen = [g = std::make_shared<X11WindowGround>()](QWindow* w, QColor mau) { g->setGround(w, mau); };
        auto nhaMay = CuaSoVessa::nhaMay(tc);
        pt.vessa = [this, nhaMay](TaiKhoan& tk, std::function<std::optional<QJsonObject>()> layPc,
                                  std::function<void()> mo) {
            auto v = nhaMay(tk, std::move(layPc), std::move(mo));
            panel = dynamic_cast<CuaSoVessa*>(v.get());
            return v;
        };
        taoTu(std::move(pt));
        CuaSoChinh::TuyChon tcc;
        tcc.fileLuu = thuMuc.filePath(QStringLiteral("cua-so.ini"));
        cuaSo = std::make_unique<CuaSoChinh>(*khay, dh, tcc);
        const QSize kich(1500, 920);
        cuaSo->setGeometry(QRect(
            QGuiApplication::primaryScreen()->geometry().center() - QPoint(kich.width() / 2, kich.height() / 2), kich));
        cuaSo->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cuaSo.get(), 30000));
    }

    // How a showing ends: the hub's toggle, Esc, the close button, a close from outside.
    enum class Dong { Hub, Esc, Nut, TuNgoai };
    // The panel's native window as first shown in the compositor's present state; another one
    // only when the compositor has come or gone.
    xcb_window_t dau_ = XCB_WINDOW_NONE;
    bool dauCompositor_ = false;

    // Opens the panel by the hub's toggle and checks the screen: outside each rounded corner what
    // lay there before, inside the panel what it draws, both soon after it is shown; the native
    // window is the first showing's, above the others on all desktops.
    void moVaKiem(const char* luc, Dong dong = Dong::Hub) {
        SCOPED_TRACE(luc);
        const QSize kich(CuaSoVessa::rong, CuaSoVessa::cao);
        const QScreen* s = QGuiApplication::primaryScreen();
        const QRect o(
            *CuaSoVessa::noiDat(QCursor::pos(), {{s->geometry(), s->availableGeometry()}}, std::nullopt, kich), kich);
        const QPoint goc[] = {o.topLeft() + QPoint(1, 1), o.topRight() + QPoint(-1, 1), o.bottomLeft() + QPoint(1, -1),
                              o.bottomRight() + QPoint(-1, -1)};
        // The main window lies under the whole panel.
        ASSERT_TRUE(cuaSo->geometry().contains(o));
        // What lies there: the main window as it draws itself, once the screen shows it.
        const QImage chinh = cuaSo->grab().toImage();
        QColor duoi[4];
        for (int i = 0; i < 4; ++i) {
            duoi[i] = chinh.pixelColor(cuaSo->mapFromGlobal(goc[i]));
            QColor c;
            ASSERT_TRUE(spinUntil([&] { return gan(c = manHinhTai(goc[i]), duoi[i], 3); }))
                << "corner " << i << " before: " << ten(c) << ", the main window " << ten(duoi[i]);
        }

        dongHo += std::chrono::milliseconds(500);
        khay->moVessa();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->isVisible());
        ASSERT_EQ(panel->geometry(), o);
        if (!X11Compositor::runsForApplication()) {
            // The program has drawn nothing yet (its event loop does not turn here), yet the solid
            // panel already shows its ground, not what lay under it nor black.
            const QColor nen = GiaoDien::kinh(GiaoDien::cheDo(panel)).nenDuoi;
            const QPoint giua = o.center();
            QColor c;
            QElapsedTimer han;
            han.start();
            while (!gan(c = manHinhTai(giua), nen, 3) && han.elapsed() < 10000) std::this_thread::yield();
            EXPECT_TRUE(gan(c, nen, 3)) << "before the panel draws: " << ten(c) << ", its ground " << ten(nen);
        }
        // The send button's gradient is opaque in every mode and unlike anything of the main
        // window: once the screen shows it as the panel draws it, the panel is on the screen. It
        // is drawn as soon as it is shown: the deadline is only for a loaded machine.
        const QAbstractButton* nut = panel->view()->nutGui();
        const QPoint canh = nut->mapTo(panel, QPoint(4, nut->height() / 2));
        const QColor ve = panel->grab().toImage().pixelColor(canh);
        ASSERT_GT(ve.blue(), ve.green() + 60) << ten(ve);
        QColor thay;
        ASSERT_TRUE(spinUntil([&] { return gan(thay = manHinhTai(o.topLeft() + canh), ve, 24); }, 5000))
            << ten(thay) << ", drawn " << ten(ve);
        for (int i = 0; i < 4; ++i) {
            QColor c;
            EXPECT_TRUE(spinUntil([&] { return gan(c = manHinhTai(goc[i]), duoi[i], 3); }, 5000))
                << "corner " << i << ": " << ten(c) << ", under it " << ten(duoi[i]);
        }
        const auto w = static_cast<xcb_window_t>(panel->internalWinId());
        const bool coCompositor = X11Compositor::runsForApplication();
        if (dau_ == XCB_WINDOW_NONE || coCompositor != dauCompositor_) {
            dau_ = w;
            dauCompositor_ = coCompositor;
        }
        EXPECT_EQ(w, dau_) << "a new native window";
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11->connection();
        // Glass (a visual with alpha) only where a compositor draws it.
        const Xcb::Reply<xcb_get_geometry_reply_t> hinh(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr),
                                                        &std::free);
        ASSERT_TRUE(hinh);
        EXPECT_EQ(hinh->depth, coCompositor ? 32 : 24);
        const std::vector<std::uint32_t> states =
            Xcb::property32(c, w, Xcb::atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 64);
        for (const char* st : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY"})
            EXPECT_NE(std::find(states.begin(), states.end(), Xcb::atom(c, st)), states.end()) << st;
        EXPECT_EQ(Xcb::property32(c, w, Xcb::atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 1),
                  std::vector<std::uint32_t>{0xFFFFFFFF});
        switch (dong) {
        case Dong::Hub:
            dongHo += std::chrono::milliseconds(500);
            khay->moVessa();
            break;
        case Dong::Esc: QTest::keyClick(panel, Qt::Key_Escape); break;
        case Dong::Nut: panel->nutDong()->click(); break;
        case Dong::TuNgoai: panel->windowHandle()->close(); break;
        }
        EXPECT_FALSE(panel->isVisible());
    }
};

TEST_F(CuaSoVessaX, DISABLED_NoCompositor) {
    taoCuaSo();
    ASSERT_FALSE(HasFatalFailure());
    moVaKiem("first showing");
    moVaKiem("again", Dong::Esc);
    moVaKiem("a third time", Dong::Nut);
    moVaKiem("a fourth time", Dong::TuNgoai);
    moVaKiem("a fifth time");
}

// A compositor runs when the program starts and is gone when the panel first shows; it comes
// back.
TEST_F(CuaSoVessaX, DISABLED_CompositorGoneBeforeTheFirstShowing) {
    chayCompositor();
    ASSERT_FALSE(HasFatalFailure());
    taoCuaSo();
    ASSERT_FALSE(HasFatalFailure());
    dungCompositor();
    moVaKiem("the compositor gone");
    chayCompositor();
    ASSERT_FALSE(HasFatalFailure());
    moVaKiem("a compositor again");
}

// A compositor runs when the panel first shows; it goes and comes back.
TEST_F(CuaSoVessaX, DISABLED_UnderACompositor) {
    chayCompositor();
    ASSERT_FALSE(HasFatalFailure());
    taoCuaSo();
    ASSERT_FALSE(HasFatalFailure());
    moVaKiem("first showing");
    moVaKiem("again");
    dungCompositor();
    moVaKiem("the compositor gone");
    moVaKiem("still gone", Dong::Esc);
    chayCompositor();
    ASSERT_FALSE(HasFatalFailure());
    moVaKiem("a compositor again");
}


TEST(CuaSoVessaTrenX, CornersCutAndDrawnAtOnceWithoutCompositor) {
    testsupport::chayTrenX(QStringLiteral("CuaSoVessaX.DISABLED_NoCompositor"), 100000);
}

TEST(CuaSoVessaTrenX, CornersClearWithACompositorAndAfterItHasGone) {
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()) GTEST_SKIP() << "no xcompmgr";
    for (const char* loc : {"DISABLED_UnderACompositor", "DISABLED_CompositorGoneBeforeTheFirstShowing"}) {
        SCOPED_TRACE(loc);
        testsupport::chayTrenX(QStringLiteral("CuaSoVessaX.") + QString::fromLatin1(loc), 100000);
    }
}

}  // namespace
