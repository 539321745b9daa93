#include "core/ChayTruoc.h"

#include "support/CongCho.h"
#include "support/SyncWait.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using testsupport::spinUntil;

struct KetQua {
    std::optional<int> giaTri;
};

QCoro::Task<void> lay(ChayTruoc<int>& truoc, KetQua& kq) {
    auto cho = truoc.lay();
    kq.giaTri = co_await cho;
}

// Work that has ended is taken on the spot, with no return to the event loop; work that has not
// is waited for. Either way the next work can start once the wait has begun.
TEST(ChayTruoc, AnEndedResultIsTakenAtOnceARunningOneIsWaitedFor) {
    QThreadPool ho;
    ChayTruoc<int> truoc;
    EXPECT_FALSE(truoc.daBat());
    ASSERT_TRUE(truoc.bat(&ho, [] { return 7; }));
    EXPECT_FALSE(truoc.bat(&ho, [] { return 8; }));  // one at a time
    ho.waitForDone();
    KetQua kq;
    const QCoro::Task<void> xong = lay(truoc, kq);
    EXPECT_EQ(kq.giaTri, 7);  // before any event was handled
    EXPECT_FALSE(truoc.daBat());

    CongCho cong;
    cong.dong();
    ASSERT_TRUE(truoc.bat(&ho, [&cong] {
        cong.qua();
        return 9;
    }));
    ASSERT_TRUE(spinUntil([&] { return cong.dangCho == 1; }));
    KetQua sau;
    const QCoro::Task<void> xongSau = lay(truoc, sau);
    EXPECT_FALSE(sau.giaTri);
    EXPECT_FALSE(truoc.daBat());
    cong.mo();
    ASSERT_TRUE(spinUntil([&] { return sau.giaTri.has_value(); }));
    EXPECT_EQ(sau.giaTri, 9);
}

// Only a result that has come can be forgotten; work still running stays the one to wait for, so
// the same work never runs twice at once.
TEST(ChayTruoc, OnlyAnEndedResultIsForgotten) {
    QThreadPool ho;
    ChayTruoc<int> truoc;
    CongCho cong;
    cong.dong();
    std::atomic<int> lan = 0;
    const auto viec = [&] {
        cong.qua();
        return ++lan;
    };
    ASSERT_TRUE(truoc.bat(&ho, viec));
    ASSERT_TRUE(spinUntil([&] { return cong.dangCho == 1; }));
    EXPECT_FALSE(truoc.boKetQua());
    EXPECT_TRUE(truoc.daBat());
    EXPECT_FALSE(truoc.bat(&ho, viec));
    cong.mo();
    ho.waitForDone();
    EXPECT_TRUE(truoc.boKetQua());
    EXPECT_FALSE(truoc.daBat());
    ASSERT_TRUE(truoc.bat(&ho, viec));
    KetQua kq;
    const QCoro::Task<void> xong = lay(truoc, kq);
    ASSERT_TRUE(spinUntil([&] { return kq.giaTri.has_value(); }));
    EXPECT_EQ(kq.giaTri, 2);
}

// Work whose ChayTruoc has gone ends on its own; nothing waits for it and nothing is touched.
TEST(ChayTruoc, WorkOutlivesItsOwner) {
    QThreadPool ho;
    CongCho cong;
    cong.dong();
    {
        ChayTruoc<int> truoc;
        truoc.bat(&ho, [&cong] {
            cong.qua();
            return 1;
        });
        ASSERT_TRUE(spinUntil([&] { return cong.dangCho == 1; }));
    }
    cong.mo();
    ho.waitForDone();
}

}  // namespace
