#include "app/ThongBaoMac.h"

#include "service/TaiKhoan.h"
#include "support/FakeNotifications.h"
#include "support/SyncWait.h"

#include <gtest/gtest.h>

namespace {

struct MoWebGhi {
    QList<QUrl> mo;
    MoWebGhi() {
        TaiKhoan::datCachMoWeb([this](const QUrl& u) { mo.append(u); });
    }
    ~MoWebGhi() { TaiKhoan::datCachMoWeb({}); }
};

}  // namespace

TEST(ThongBaoMac, PermissionFollowsThePresenceOfTheService) {
    auto nen = std::make_unique<testsupport::FakeNotifications>();
    auto* heThong = nen.get();
    ThongBaoMac tb(std::move(nen));
    EXPECT_FALSE(tb.daCho());
    tb.chuanBi();
    ASSERT_TRUE(testsupport::spinUntil([&] { return tb.daCho().has_value(); }));
    EXPECT_EQ(tb.daCho(), true);

    heThong->present = false;
    testsupport::syncWait(tb.kiemLai());
    EXPECT_EQ(tb.daCho(), false);
    EXPECT_EQ(heThong->asked, 2);
}

TEST(ThongBaoMac, PostsAndOpensTheClickedBannersAddress) {
    MoWebGhi ghi;
    auto nen = std::make_unique<testsupport::FakeNotifications>();
    auto* heThong = nen.get();
    ThongBaoMac tb(std::move(nen));

    tb.gui("n1", "Có quà <b>mới</b>", "https://velmora.test/tai-khoan?muc=thong-bao");
    tb.gui("n2", "Khác", "https://velmora.test/su-kien/2");
    ASSERT_EQ(heThong->posted.size(), 2);
    EXPECT_EQ(heThong->posted[0].key, "n1");
    EXPECT_EQ(heThong->posted[0].title, "Velmora");
    EXPECT_EQ(heThong->posted[0].body, "Có quà <b>mới</b>");

    heThong->click("n2");
    heThong->click("khong-co");
    ASSERT_EQ(ghi.mo.size(), 1);
    EXPECT_EQ(ghi.mo[0], QUrl("https://velmora.test/su-kien/2"));
}
