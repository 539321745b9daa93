/*
 * Checks a hot key that can fire in two ways: through a system-wide grab, and through a filter on
 * the key events the program itself receives. Both take their combination from the same key code
 * and modifier bits. A fake grab stands in for the system and hands its callback to the test,
 * which plays the key press. The action runs later from the event loop, so the tests spin before
 * counting runs. Destroying the hot key ends both ways.
 */
#include "app/PhimTat.h"
#include "support/SyncWait.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::spinUntil;

// Keeps the combination and callback it is given, and answers with chapNhan. The destructor
// reports through daNha, a flag outside the object, because the release is seen when the object
// itself is gone.
struct GrabGia : GlobalHotKey {
    std::optional<Combination> toHop;
    std::function<void()> bam;
    bool chapNhan = true;
    bool* daNha = nullptr;
    ~GrabGia() override {
        if (daNha) *daNha = true;
    }
    bool grab(Combination c, std::function<void()> f) override {
        toHop = c;
        bam = std::move(f);
        return chapNhan;
    }
};

// For example, 0x1800 is 0x1000 for Control plus 0x800 for Alt, and code 15 gives R in both forms.
TEST(PhimTat, OneTableForTheGrabAndTheKeyFilter) {
    struct Truong {
        std::uint32_t ma, boTro;
        std::uint32_t keysym;
        unsigned heThong;
        int qt;
        Qt::KeyboardModifiers qtBoTro;
    };
    const QList<Truong> cacCa{
        {15, 0x1800, 'r', KeyModifier::Control | KeyModifier::Alt, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier},
        {0, 0x300, 'a', KeyModifier::Super | KeyModifier::Shift, Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier},
        // Bits other than Command, Shift, Option and Control are dropped.
        {49, 0x1000 | 0x400 | 0x1, ' ', KeyModifier::Control, Qt::Key_Space, Qt::ControlModifier},
    };
    for (const Truong& t : cacCa) {
        const auto h = PhimTat::toHopHeThong(t.ma, t.boTro);
        const auto q = PhimTat::toHopQt(t.ma, t.boTro);
        ASSERT_TRUE(h && q) << t.ma;
        EXPECT_EQ(h->keysym, t.keysym);
        EXPECT_EQ(h->modifiers, t.heThong);
        EXPECT_EQ(q->phim, t.qt);
        EXPECT_EQ(q->boTro, t.qtBoTro);
    }
    // A key code outside the table gives no combination in either form.
    EXPECT_FALSE(PhimTat::toHopHeThong(0x10000, 0x1800));
    EXPECT_FALSE(PhimTat::toHopQt(0x10000, 0x1800));
}

TEST(PhimTat, GrabRunsTheActionLaterOnTheMainThreadAndReleaseUngrabs) {
    int lan = 0;
    bool daNha = false;
    auto grab = std::make_unique<GrabGia>();
    // The hot key takes ownership of the grab, so this pointer is valid until phim is reset.
    GrabGia* g = grab.get();
    g->daNha = &daNha;
    auto phim = std::make_unique<PhimTat>(
        15, 0x1800, [&] { ++lan; }, std::move(grab));
    EXPECT_TRUE(phim->coToanCuc());
    ASSERT_TRUE(g->toHop);
    EXPECT_EQ(g->toHop->keysym, 'r');
    g->bam();
    EXPECT_EQ(lan, 0);  // never inside the event callback
    ASSERT_TRUE(spinUntil([&] { return lan == 1; }));

    const std::uint32_t id = phim->id();
    phim.reset();
    EXPECT_TRUE(daNha);
    // Each hot key takes the next identifier; the key filter works without a grab.
    PhimTat sau(
        15, 0x1800, [] {}, nullptr);
    EXPECT_EQ(sau.id(), id + 1);
    EXPECT_FALSE(sau.coToanCuc());
}

TEST(PhimTat, TheKeyFilterSwallowsTheCombinationAndPassesOtherKeys) {
    int lan = 0;
    auto grab = std::make_unique<GrabGia>();
    grab->chapNhan = false;  // taken by another program: the filter still works
    auto phim = std::make_unique<PhimTat>(
        15, 0x1800, [&] { ++lan; }, std::move(grab));
    EXPECT_FALSE(phim->coToanCuc());

    QLineEdit o;
    o.show();
    o.setFocus();
    QTest::keyClick(&o, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(spinUntil([&] { return lan == 1; }));
    EXPECT_TRUE(o.text().isEmpty());  // swallowed

    // Not the combination: reaches the field (which takes Ctrl+Alt as a text modifier), runs nothing.
    QTest::keyClick(&o, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(&o, Qt::Key_R);
    EXPECT_EQ(o.text(), QStringLiteral("rr"));

    // A held key: its auto-repeats are swallowed but run nothing.
    QKeyEvent lap(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier, QString(), true);
    QCoreApplication::sendEvent(&o, &lap);
    QTest::keyClick(&o, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(spinUntil([&] { return lan == 2; }));
    // Gives a run wrongly queued by the auto-repeat the chance to show up before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(lan, 2);
    EXPECT_EQ(o.text(), QStringLiteral("rr"));

    // Released: the combination reaches the field again.
    phim.reset();
    QTest::keyClick(&o, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(lan, 2);
    EXPECT_EQ(o.text(), QStringLiteral("rrr"));
}

}  // namespace
