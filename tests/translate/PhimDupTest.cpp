// The double-Control detector, the save hook and the permission.
#include "DichGia.h"
#include "support/SyncWait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using K = KeyEvent::Key;
using T = KeyEvent::Type;

// One input event and its time in milliseconds from the start of the case.
struct Buoc {
    qint64 luc;
    KeyEvent e;
};

constexpr quint32 C = KeyModifier::Control;

// For both Control helpers, mods is the modifier state after the change, so a press includes
// Control.
Buoc nhan(qint64 luc, K k = K::LeftControl, quint32 mods = C) {
    return {luc, {T::ModifierChanged, k, mods}};
}
// Defaults to no modifier left. When the other Control is still down, the caller passes C, and the
// release doesn't end the press.
Buoc nha(qint64 luc, K k = K::LeftControl, quint32 mods = 0) {
    return {luc, {T::ModifierChanged, k, mods}};
}
Buoc phim(qint64 luc, quint32 mods = 0) {
    return {luc, {T::KeyDown, K::Other, mods}};
}
// A modifier other than Control changing, such as Alt or Caps Lock. Between two taps it discards
// the first one; before the first tap there is nothing to discard, so the pair still counts.
Buoc boTro(qint64 luc, quint32 mods) {
    return {luc, {T::ModifierChanged, K::Other, mods}};
}
// A click with Control held, which keeps that press from being a tap. The table writes out the
// click without Control, which leaves a first tap standing.
Buoc chuot(qint64 luc) {
    return {luc, {T::ButtonDown, K::Other, C}};
}

struct CaPhim {
    const char* ten;
    QList<Buoc> buoc;
    int soLanChay;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of CaPhim.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CaPhim& c, std::ostream* os) {
    *os << c.ten;
}

class PhimDupTest : public ::testing::TestWithParam<CaPhim> {};

// Events carry no time of their own; the detector reads the injected clock. The clock therefore
// has to be moved before each event is sent, or a press and its release would be timed wrongly.
TEST_P(PhimDupTest, CountsRuns) {
    DichGia g;
    auto d = g.tao();
    int chay = 0;
    // Each run asks the game question first; answering "playing" keeps it from doing anything.
    d->datDangChoiGame([&] {
        ++chay;
        return true;
    });
    for (const Buoc& b : GetParam().buoc) {
        g.bayGio = 100000 + b.luc;
        g.phim->send(b.e);
    }
    EXPECT_EQ(chay, GetParam().soLanChay);
}

// A tap may be held for at most 400 ms, and two taps pair when their releases are at most 450 ms
// apart. In the first case the releases at 400 and 850 are exactly 450 apart, giving one run. With
// releases at 100 and 551 the gap is 451, so the second tap becomes a new first tap and pairs with
// the release at 650. A completed pair is used up: three taps give one run, four give two. The
// case names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PhimDupTest,
    ::testing::Values(
        CaPhim{"HeldFourHundredReleasedFourFiftyApart", {nhan(0), nha(400), nhan(450), nha(850)}, 1},
        CaPhim{"HeldFourHundredAndOne", {nhan(0), nha(401), nhan(500), nha(600)}, 0},
        CaPhim{"SecondHeldFourHundredAndOne", {nhan(0), nha(10), nhan(49), nha(450)}, 0},
        CaPhim{
            "FourFiftyOneApartStartsAFreshFirstTap", {nhan(0), nha(100), nhan(400), nha(551), nhan(600), nha(650)}, 1},
        CaPhim{"LeftThenRight", {nhan(0), nha(50), nhan(100, K::RightControl), nha(150, K::RightControl)}, 1},
        CaPhim{"RightThenLeft", {nhan(0, K::RightControl), nha(50, K::RightControl), nhan(100), nha(150)}, 1},
        // The other Control pressed and the first let go while it is held: still one press, timed
        // from the first; only the release that leaves no Control ends it.
        CaPhim{"BothControlsOnePressTooLong",
               {nhan(0), nhan(300, K::RightControl), nha(350, K::LeftControl, C), nha(450, K::RightControl), nhan(500),
                nha(550)},
               0},
        CaPhim{"BothControlsOnePressShort",
               {nhan(0), nhan(100, K::RightControl), nha(150, K::LeftControl, C), nha(200, K::RightControl), nhan(300),
                nha(350)},
               1},
        CaPhim{"ControlPressedWithShiftHeld",
               {nhan(0, K::LeftControl, C | KeyModifier::Shift), nha(50, K::LeftControl, KeyModifier::Shift),
                nhan(100, K::LeftControl, C | KeyModifier::Shift), nha(150, K::LeftControl, KeyModifier::Shift)},
               0},
        CaPhim{"AltPressedWhileControlHeldClearsTheFirstTap",
               {nhan(0), nha(50), nhan(100), boTro(120, C | KeyModifier::Alt), boTro(130, C), nha(150), nhan(200),
                nha(250)},
               0},
        CaPhim{"ControlCIsNoTapAndClearsTheFirst",
               {nhan(0), nha(50), nhan(100), phim(120, C), nha(150), nhan(200), nha(250)},
               0},
        CaPhim{"KeyBetweenTheTaps", {nhan(0), nha(50), phim(100), nhan(150), nha(200)}, 0},
        CaPhim{"CapsLockBetweenTheTaps", {nhan(0), nha(50), boTro(100, 0), nhan(150), nha(200)}, 0},
        CaPhim{"CapsLockOnBeforehandChangesNothing", {boTro(0, 0), nhan(10), nha(50), nhan(150), nha(200)}, 1},
        CaPhim{"ThreeTapsOneRun", {nhan(0), nha(50), nhan(100), nha(150), nhan(200), nha(250)}, 1},
        CaPhim{"FourTapsTwoRuns", {nhan(0), nha(50), nhan(100), nha(150), nhan(200), nha(250), nhan(300), nha(350)}, 2},
        CaPhim{"TwoControlClicks", {nhan(0), chuot(20), nha(50), nhan(100), chuot(120), nha(150)}, 0},
        CaPhim{"ClickWithoutControlBetweenTheTaps",
               {nhan(0), nha(50), {70, {T::ButtonDown, K::Other, 0}}, nhan(100), nha(150)},
               1}),
    [](const auto& ca) { return std::string(ca.param.ten); });

// The detector keeps counting while the feature is off; a pair completed then is consumed without
// a run.
TEST(PhimDup, SwitchedOffThePairIsUsedUp) {
    DichGia g;
    auto d = g.tao(false);
    int chay = 0;
    d->datDangChoiGame([&] {
        ++chay;
        return true;
    });
    for (qint64 t : {0, 100}) {
        g.bayGio = t;
        g.phim->send({T::ModifierChanged, K::LeftControl, C});
        g.bayGio = t + 50;
        g.phim->send({T::ModifierChanged, K::LeftControl, 0});
    }
    // The last release was at 150 and the next comes at 250, well within 450 ms. Had the earlier
    // taps been left waiting, switching on would turn this single tap into a run.
    d->datBat(true);
    // A third tap is a first tap again.
    g.bayGio = 200;
    g.phim->send({T::ModifierChanged, K::LeftControl, C});
    g.bayGio = 250;
    g.phim->send({T::ModifierChanged, K::LeftControl, 0});
    EXPECT_EQ(chay, 0);
}

TEST(PhimDup, EveryAssignmentSavesOnceAfterStoring) {
    DichGia g;
    auto d = g.tao(true, "ja");
    d->datBat(false);  // before the hub installs its hook: nothing saved, nothing breaks
    QList<QPair<bool, QString>> luu;
    // The hook reads the values back from the object, so the list proves that they were stored
    // before the hook ran.
    d->datLuu([&] { luu.append({d->bat(), d->dichSang()}); });
    // Created after the first datBat(false), so that change is not counted.
    QSignalSpy batDoi(d.get(), &DichNhanh::batDoi);
    d->datBat(true);
    d->datBat(true);
    d->datDichSang("ko");
    // Assigning the same value again still saves, but batDoi is emitted only on a real change: two
    // assignments of true give two saves and one signal.
    EXPECT_EQ(luu, (QList<QPair<bool, QString>>{{true, "ja"}, {true, "ja"}, {true, "ko"}}));
    EXPECT_EQ(batDoi.size(), 1);
    // Writing through the Qt property must reach the same save hook as the setter.
    EXPECT_TRUE(d->setProperty("dichSang", QStringLiteral("fr")));
    EXPECT_EQ(luu.last().second, "fr");
}

TEST(PhimDup, PermissionNewlyGrantedRestartsTheWatchOnce) {
    DichGia g;
    auto d = g.tao();
    EXPECT_EQ(g.phim->starts, 1);
    EXPECT_FALSE(d->coQuyen());
    QSignalSpy doi(d.get(), &DichNhanh::coQuyenDoi);

    testsupport::syncWait(d->kiemQuyenXong());
    EXPECT_EQ(doi.size(), 0);  // unchanged: nothing assigned
    EXPECT_EQ(g.phim->starts, 1);

    g.truyCap->trust = true;
    // Going from refused to granted stops the running watch and starts it again, hence one stop
    // and a second start.
    testsupport::syncWait(d->kiemQuyenXong());
    EXPECT_TRUE(d->coQuyen());
    EXPECT_EQ(doi.size(), 1);
    EXPECT_EQ(g.phim->stops, 1);
    EXPECT_EQ(g.phim->starts, 2);
    EXPECT_TRUE(g.phim->running());

    // Withdrawn: the flag drops, the watch stays.
    g.truyCap->trust = false;
    testsupport::syncWait(d->kiemQuyenXong());
    EXPECT_FALSE(d->coQuyen());
    EXPECT_EQ(g.phim->starts, 2);
    EXPECT_TRUE(g.phim->running());
}

// Whichever call first sees the grant updates the flag and restarts the watch. The check that
// follows finds the flag already true, so the count of starts stays at 2.
TEST(PhimDup, RequestFirstToSeeTheGrantRebuildsAndTheCheckAfterDoesNot) {
    DichGia g;
    auto d = g.tao();
    testsupport::syncWait(d->kiemQuyenXong());
    testsupport::syncWait(d->xinQuyenXong());
    EXPECT_EQ(g.truyCap->requests, 1);
    EXPECT_TRUE(d->coQuyen());
    EXPECT_EQ(g.phim->starts, 2);
    EXPECT_EQ(g.truyCap->settingsOpened, 0);
    testsupport::syncWait(d->kiemQuyenXong());
    EXPECT_EQ(g.phim->starts, 2);

    // Refused: the desktop's settings are offered.
    DichGia g2;
    g2.truyCap->grantOnRequest = false;
    auto d2 = g2.tao();
    testsupport::syncWait(d2->xinQuyenXong());
    EXPECT_FALSE(d2->coQuyen());
    EXPECT_EQ(g2.truyCap->settingsOpened, 1);
}

// A failed start is not final: the change to granted starts the watch even though it wasn't
// running before.
TEST(PhimDup, AWatchThatCannotStartIsTriedAgainOnTheNextGrant) {
    DichGia g;
    g.phim->refuse = true;
    auto d = g.tao();
    EXPECT_FALSE(g.phim->running());
    g.phim->refuse = false;
    g.truyCap->trust = true;
    testsupport::syncWait(d->kiemQuyenXong());
    EXPECT_TRUE(g.phim->running());
}

TEST(PhimDup, TheConstructionReadsThePermission) {
    DichGia g;
    g.truyCap->trust = true;
    auto d = g.tao();
    // The constructor begins this check itself and gives the test no task to wait on, so the flag
    // is polled. A permission that was there from the beginning causes no restart, so there is
    // still a single start.
    EXPECT_TRUE(testsupport::spinUntil([&] { return d->coQuyen(); }));
    EXPECT_EQ(g.phim->starts, 1);
}

}  // namespace
