// The translation service is outside input: a deadline over both endpoints, a cap on the reply,
// no redirect to another host, and no control character in what comes back.
#include "DichGia.h"
#include "core/NgonNguTam.h"
#include "support/FakeTranslate.h"
#include "support/SyncWait.h"
#include "translate/DichMay.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using testsupport::FakeTranslate;
using testsupport::FakeVelmora;
using testsupport::syncWait;
using Reply = FakeTranslate::Reply;

// A reply that trickles would hold an idle time-out for minutes; both endpoints share the call's
// one deadline, so the fallback gets no fresh 8 seconds after a primary that ran out of time.
TEST(DichBien, OneDeadlineCoversBothEndpoints) {
    FakeTranslate fake;
    fake.primary(Reply::streams(1, 300));
    fake.fallback(Reply::streams(1, 300));
    QElapsedTimer dong;
    dong.start();
    EXPECT_FALSE(syncWait(DichMay().google("Hello", "vi", QDeadlineTimer(1500))));
    EXPECT_LT(dong.elapsed(), 5000);
    EXPECT_GE(fake.requests().size(), 1);
}

// A reply over 1 MB is a failed request, whether it says how long it is or streams without
// saying; a failed primary still leaves the fallback. The unannounced bodies end at 2 MB: after
// the cap Qt may go on draining the aborted reply's connection, and on a loaded machine the
// fallback to the same host then waits behind it for its whole deadline (bodies without any end
// are the cases of the account's picture and the update's download).
TEST(DichBien, RepliesOverOneMegabyteFail) {
    const QByteArray lon = FakeTranslate::primaryReply({QString(1100 * 1024, QLatin1Char('a'))}, "en").body;
    ASSERT_GT(lon.size(), DichMay::toiDaByte);
    const struct {
        const char* ten;
        Reply chinh;
        Reply phu;
        bool duoc;
    } ca[] = {
        {"announced", Reply::raw(200, lon), Reply::raw(200, lon), false},
        {"unannounced", Reply::streamsFor(2 << 20, 64 << 10, 1), Reply::streamsFor(2 << 20, 64 << 10, 1), false},
        {"fallback after an oversize primary", Reply::raw(200, lon), FakeTranslate::fallbackReply({"Xin chào"}), true},
    };
    for (const auto& c : ca) {
        FakeTranslate fake;
        fake.primary(c.chinh);
        fake.fallback(c.phu);
        // Every case ends on the cap, never on the time: the deadline is the test's, long enough
        // for two megabytes to stream on a loaded machine.
        const auto kq = syncWait(DichMay().google("Hello", "vi", QDeadlineTimer(60000)), 70000);
        EXPECT_EQ(kq.has_value(), c.duoc) << c.ten;
        EXPECT_EQ(fake.requests().size(), 2) << c.ten;
    }
}

// A redirect to another host would post the user's text there.
TEST(DichBien, RedirectsToAnotherHostAreNotFollowed) {
    FakeVelmora khac;
    khac.setFallback(FakeTranslate::primaryReply({"stolen"}, "en"));
    FakeTranslate fake;
    fake.primary(Reply::redirect(khac.url() + QStringLiteral("/translate_a/single"), 307));
    fake.fallback(Reply::redirect(khac.url() + QStringLiteral("/translate_a/t"), 302));
    EXPECT_FALSE(syncWait(DichMay().google("Hello", "vi")));
    EXPECT_EQ(khac.requestCount(), 0);
}

// Control characters never reach a field or a console; tab and line ends stay. A translation
// that is blank once they are gone fails, for the run and the self-test alike.
TEST(DichBien, ControlCharactersAreStrippedAndBlankFails) {
    NgonNguTam nn("en");
    const struct {
        QString tho;
        std::optional<QString> ra;
    } ca[] = {
        {QStringLiteral("\x1b]0;pwn\x07Xin\x00 chào\x1b[2J"), QStringLiteral("]0;pwnXin chào[2J")},
        {QStringLiteral("một\tdòng\r\nhai") + QChar(0x85) + QChar(0x9b) + QChar(0x7f),
         QStringLiteral("một\tdòng\r\nhai")},
        {QStringLiteral("\x1b\x07\x00 \x01"), std::nullopt},
        {QStringLiteral(" \n\t "), std::nullopt},
    };
    for (const auto& c : ca) {
        FakeTranslate fake;
        fake.primary(FakeTranslate::primaryReply({c.tho}, QStringLiteral("e\x1bn")));
        DichGia g;
        auto d = g.tao(true, "vi");
        const auto kq = syncWait(d->dich("Hello"));
        ASSERT_EQ(kq.has_value(), c.ra.has_value()) << c.tho.toStdString();
        if (!kq) continue;
        EXPECT_EQ(kq->chu, *c.ra);
        EXPECT_EQ(kq->tu, QStringLiteral("en"));
    }
}

}  // namespace
