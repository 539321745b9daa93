// One quit ends the program whatever it shows: the main window, the assistant panel, the board
// and the translation bubble, all as the normal launch makes them, on an X server of its own.
#include "KhayGia.h"

#include "assistant/CuaSoVessa.h"
#include "dashboard/CuaSoBang.h"
#include "main/App.h"
#include "platform/linux/X11WindowStates.h"
#include "support/ChayTrenX.h"
#include "support/FakeAccessibility.h"
#include "support/FakeFrontWindow.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeKeyWatch.h"
#include "support/FakePasteboard.h"
#include "translate/BongDich.h"
#include "translate/DichNhanh.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace khaythu;
using testsupport::spinUntil;

namespace {

class ThoatThu : public KhayThu {
protected:
    std::unique_ptr<AppDelegate> app;
    ManHinh man;

    void TearDown() override {
        app.reset();
        KhayThu::TearDown();
    }

    // The normal launch, with the panel, the board and quick translate this system makes.
    void chay() {
        const QScreen* s = QGuiApplication::primaryScreen();
        man.so = 1;
        man.ten = QStringLiteral("Screen");
        man.khung = s->geometry();
        man.rong = man.khung.width();
        man.cao = man.khung.height();
        man.ma = QStringLiteral("Screen");
        man.chinh = true;
        manHinh->ds = {man};
        Khay::PhuThuoc pt = phuThuoc();
        pt.vessa = nullptr;
        pt.cuaSoBang = [](Khay& k) -> std::unique_ptr<CongBang> {
            return std::make_unique<CuaSoBang>(k, std::make_shared<X11WindowStates>());
        };
        pt.dich = [](bool bat, const QString& dichSang) -> std::unique_ptr<CongDich> {
            DichNhanh::MoiTruong mt;
            mt.phim = std::make_shared<FakeKeyWatch>();
            mt.truyCap = std::make_shared<FakeAccessibility>();
            mt.phimGia = std::make_shared<FakeKeyPoster>();
            mt.banTam = std::make_shared<FakePasteboard>();
            mt.cuaSoTruoc = std::make_shared<FakeFrontWindow>();
            return std::make_unique<DichNhanh>(bat, dichSang, std::move(mt));
        };
        app = std::make_unique<AppDelegate>(std::move(pt));
        app->khoiDong();
        ASSERT_TRUE(spinUntil([&] { return app->khay()->giay() >= 1 && !app->khay()->dangBan(); }));
    }

    template <class T> static T* cuaSoLoai() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<T*>(w)) return c;
        return nullptr;
    }
    static CuaSoVessa* panel() { return cuaSoLoai<CuaSoVessa>(); }

    // Every window shown: the main window, the panel, the board and the bubble.
    QList<QWidget*> hienTatCa() {
        QList<QWidget*> ds;
        app->moCuaSo();
        ds.append(app->cuaSo());
        app->khay()->moVessa();
        ds.append(panel());
        app->khay()->moBang(man);
        ds.append(cuaSoLoai<CuaSoBang>());
        auto* dich = dynamic_cast<DichNhanh*>(app->khay()->dich());
        if (dich) {
            dich->bong().hienThongBao(QStringLiteral("…"), true);
            ds.append(&dich->bong().cuaSo());
        }
        for (QWidget* w : ds) {
            EXPECT_NE(w, nullptr);
            if (!w) return {};
            EXPECT_TRUE(spinUntil([w] { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); },
                                  30000));
        }
        return ds;
    }

    // Every window shown, then one quit by `thoat`: the event loop ends, and every window is
    // closed. Qt asks the shown windows to close in no fixed order and the first refusal cancels
    // the quit; the panel, which only hides when the user closes it, is closed like the others.
    void motLanThoat(const std::function<void()>& thoat) {
        chay();
        const QList<QWidget*> ds = hienTatCa();
        ASSERT_EQ(ds.size(), 4);
        QTimer::singleShot(0, thoat);
        // Ended by the deadline only when the quit was cancelled.
        QTimer han;
        han.setSingleShot(true);
        QObject::connect(&han, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        han.start(30000);
        EXPECT_EQ(QApplication::exec(), 0);
        for (QWidget* w : ds) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        // Closed, not only hidden: a closed window's native window goes with it.
        EXPECT_EQ(panel()->windowHandle()->handle(), nullptr);
    }
};

// The tray menu's quit item, which Ctrl+Q also runs.
TEST_F(ThoatThu, DISABLED_TrayMenu) {
    motLanThoat([this] { app->menu()->actions().at(8)->trigger(); });
}

// The application's quit, which the updater calls before the swap.
TEST_F(ThoatThu, DISABLED_Application) {
    motLanThoat([] { QCoreApplication::quit(); });
}

TEST(Thoat, OneQuitEndsTheLoopWhateverIsShown) {
    for (const char* cach : {"DISABLED_TrayMenu", "DISABLED_Application"}) {
        SCOPED_TRACE(cach);
        testsupport::chayTrenX(QStringLiteral("ThoatThu.") + QString::fromLatin1(cach), 55000);
    }
}

}  // namespace
