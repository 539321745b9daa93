/*
 * Runs the notifier against a fake notification service and a fake address opener, so no real
 * banner or browser is involved. Calls go in through the notifier, and the tests then read what
 * the fakes recorded or simulate a click by key. The permission answer arrives asynchronously, so
 * the first test waits for it before comparing.
 */
#include "app/ThongBaoMac.h"

#include "support/FakeNotifications.h"
#include "support/FakeUrlOpener.h"
#include "support/SyncWait.h"

#include <gtest/gtest.h>

TEST(ThongBaoMac, PermissionFollowsThePresenceOfTheService) {
    auto nen = std::make_unique<testsupport::FakeNotifications>();
    // Taken before the move empties the smart pointer; the notifier then owns the fake, so this
    // pointer must not outlive it.
    auto* heThong = nen.get();
    ThongBaoMac tb(std::move(nen), nullptr);
    // This is an empty optional, not a refusal: the later comparison with false would fail on an
    // empty one.
    EXPECT_FALSE(tb.daCho());
    tb.chuanBi();
    ASSERT_TRUE(testsupport::spinUntil([&] { return tb.daCho().has_value(); }));
    EXPECT_EQ(tb.daCho(), true);

    heThong->present = false;
    testsupport::syncWait(tb.kiemLai());
    EXPECT_EQ(tb.daCho(), false);
    // One request came from chuanBi and one from kiemLai; reading daCho adds none.
    EXPECT_EQ(heThong->asked, 2);
}

TEST(ThongBaoMac, PostsAndOpensTheClickedBannersAddress) {
    auto mo = std::make_shared<testsupport::FakeUrlOpener>();
    auto nen = std::make_unique<testsupport::FakeNotifications>();
    auto* heThong = nen.get();
    ThongBaoMac tb(std::move(nen), mo);

    tb.gui("n1", "Có quà <b>mới</b>", "https://velmora.test/tai-khoan?muc=thong-bao");
    tb.gui("n2", "Khác", "https://velmora.test/su-kien/2");
    ASSERT_EQ(heThong->posted.size(), 2);
    EXPECT_EQ(heThong->posted[0].key, "n1");
    EXPECT_EQ(heThong->posted[0].title, "Velmora");
    EXPECT_EQ(heThong->posted[0].body, "Có quà <b>mới</b>");

    heThong->click("n2");
    // An unknown key must open nothing, so the single recorded address comes from n2.
    heThong->click("khong-co");
    ASSERT_EQ(mo->opened.size(), 1);
    EXPECT_EQ(mo->opened[0], QUrl("https://velmora.test/su-kien/2"));

    // The settings page goes the same way; a banner whose address is not one opens nothing.
    tb.moCaiDat();
    ASSERT_EQ(mo->opened.size(), 2);
    EXPECT_EQ(mo->opened[1].scheme(), "x-apple.systempreferences");
    tb.gui("n3", "Hỏng", "không phải địa chỉ");
    heThong->click("n3");
    EXPECT_EQ(mo->opened.size(), 2);
}

// The desktop's notification service gets at most 1,000 characters of a body, cut whole.
TEST(ThongBaoMac, ALongBodyIsCutTo1000Characters) {
    auto nen = std::make_unique<testsupport::FakeNotifications>();
    auto* heThong = nen.get();
    ThongBaoMac tb(std::move(nen), nullptr);
    tb.gui("dai", QString(QStringLiteral("ồ")).repeated(1 << 20), "https://velmora.test/");
    tb.gui("vua", QStringLiteral("x").repeated(1000), "https://velmora.test/");
    ASSERT_EQ(heThong->posted.size(), 2);
    // The ellipsis is added after the 1,000 kept characters, not counted among them.
    EXPECT_EQ(heThong->posted[0].body, QString(QStringLiteral("ồ")).repeated(1000) + QStringLiteral("…"));
    // Exactly 1,000 is still within the limit, so no ellipsis appears.
    EXPECT_EQ(heThong->posted[1].body, QStringLiteral("x").repeated(1000));
}
