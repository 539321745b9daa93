// The target language, the direction rule and both endpoints of the service, against the fake.
#include "DichGia.h"
#include "core/NgonNguTam.h"
#include "support/FakeTranslate.h"
#include "support/SyncWait.h"
#include "translate/DichMay.h"
#include "support/UnreachableUrl.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using testsupport::FakeTranslate;
using testsupport::syncWait;
using CapDich = DichMay::CapDich;

// One row: the interface language, the stored target setting, and the target that should actually
// be asked for.
struct CaDich {
    const char* giaoDien;
    const char* dichSang;
    const char* thuc;
};

// The stored setting is used only when it looks like a language code and its language differs from
// the interface's. Otherwise the target falls back to English for a Vietnamese interface and to
// Vietnamese for an English one. Region and letter case don't count in that comparison: with
// interface "en", the setting "EN-gb" is still English, so the result is "vi". A setting that is
// kept goes through whole, as "zh-CN" does.
TEST(DichSangThuc, Table) {
    const CaDich ca[] = {
        {"vi", "", "en"},
        {"en", "", "vi"},
        {"vi", "vi-VN", "en"},
        {"vi", "VI", "en"},
        {"en", "zh-CN", "zh-CN"},
        {"vi", "ja", "ja"},
        {"en", "en", "vi"},
        {"en", "EN-gb", "vi"},
        // Not a language code: the automatic target, never the text in the address.
        {"en", "fr&x=1", "vi"},
        {"vi", "de tl", "en"},
        {"vi", "--", "--"},
    };
    DichGia g;
    for (const CaDich& c : ca) {
        NgonNguTam nn(c.giaoDien);
        auto d = g.tao(true, c.dichSang);
        EXPECT_EQ(d->dichSangThuc(), c.thuc) << c.giaoDien << " " << c.dichSang;
    }
}

TEST(DichNhanhMay, PrimaryReplyShapes) {
    // Element 0 of the reply is a list of segments, and the first item of each segment is a piece
    // of the translation. Pieces are joined without a separator, so "Hello " and "world" give
    // "Hello world". A segment whose first item is no string, or which is empty, is skipped: "Hi",
    // 7, [] and "!" give "Hi!". Element 2 is the detected language; when it is absent or no string
    // it becomes "" and the reply still counts. A reply that yields no text at all is a failure.
    const struct {
        const char* body;
        std::optional<CapDich> kq;
    } ca[] = {
        {R"([[["Hello ","Xin ",null],["world","chào",null]],null,"vi"])", CapDich{"Hello world", "vi"}},
        {R"([[["Hi","x"],[7,"y"],[],["!","z"]],null,"en"])", CapDich{"Hi!", "en"}},
        {R"([[["Hi","x"]]])", CapDich{"Hi", ""}},
        {R"([[["Hi","x"]],null,5])", CapDich{"Hi", ""}},
        {R"([[]])", std::nullopt},
        {R"([[[1,"x"]],null,"en"])", std::nullopt},
        {R"([[["",""]],null,"en"])", std::nullopt},
        {R"([["Hi"],null,"en"])", std::nullopt},
        {R"([])", std::nullopt},
        {R"({"a":1})", std::nullopt},
        {R"(not json)", std::nullopt},
    };
    for (const auto& c : ca) EXPECT_EQ(DichMay::docChinh(c.body), c.kq) << c.body;
}

TEST(DichNhanhMay, FallbackReplyShapes) {
    // Here the answer is either a bare string or an inner array of text and optional language.
    // Unlike the primary reader, this one accepts an empty string as a result: [""] gives an empty
    // pair, while [[]] gives nullopt.
    const struct {
        const char* body;
        std::optional<CapDich> kq;
    } ca[] = {
        {R"([["Hello"]])", CapDich{"Hello", ""}},
        {R"([["Hello","vi"]])", CapDich{"Hello", "vi"}},
        {R"(["Hello"])", CapDich{"Hello", ""}},
        {R"([""])", CapDich{"", ""}},
        {R"([[]])", std::nullopt},
        {R"([])", std::nullopt},
        {R"([[1]])", std::nullopt},
        {R"([5])", std::nullopt},
        {R"("Hello")", std::nullopt},
    };
    for (const auto& c : ca) EXPECT_EQ(DichMay::docPhu(c.body), c.kq) << c.body;
}

// ASCII blanks and punctuation are percent-encoded, while accented letters, Chinese characters and
// combining marks stay as they are. The emoji lies outside the 16-bit range and takes two UTF-16
// units; it has to be encoded as one character, giving its four UTF-8 bytes F0 9F 98 80, since
// half a surrogate pair has no valid encoding.
TEST(DichNhanhMay, FallbackEncoding) {
    EXPECT_EQ(DichMay::maHoaPhu("a b&c"), "a%20b%26c");
    EXPECT_EQ(DichMay::maHoaPhu("Tiếng Việt"), "Tiếng%20Việt");
    EXPECT_EQ(DichMay::maHoaPhu("中文+1=2"), "中文%2B1%3D2");
    EXPECT_EQ(DichMay::maHoaPhu("e\u0301!"), "e\u0301%21");
    EXPECT_EQ(DichMay::maHoaPhu("😀"), "%F0%9F%98%80");
}

TEST(DichNhanhMay, PrimaryRequestOnTheWire) {
    FakeTranslate fake;
    fake.primary(FakeTranslate::primaryReply({"Hello ", "world"}, "vi"));
    // The temporary DichMay lives to the end of the full expression, so it outlasts the task that
    // syncWait drives.
    const auto kq = syncWait(DichMay().google("a+b & c=d ờ", "zh-CN"));
    ASSERT_TRUE(kq);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(*kq, (CapDich{"Hello world", "vi"}));
    ASSERT_EQ(fake.requests().size(), 1);
    const auto r = fake.requests().first();
    EXPECT_TRUE(r.primary);
    EXPECT_EQ(r.raw.method, "POST");
    // Only the target language travels in the address; the text is in the form body.
    EXPECT_EQ(r.raw.target, "/translate_a/single?client=gtx&sl=auto&tl=zh-CN&dt=t");
    EXPECT_EQ(r.raw.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.raw.header("user-agent"), DichMay::userAgent);
    EXPECT_FALSE(r.raw.hasHeader("cookie"));
    // "+", "&" and "=" arrive as themselves, not as a blank or a new field.
    EXPECT_EQ(r.text, "a+b & c=d ờ");
    // A form decoder reads "+" as a blank, so the plus in the text must be sent as %2B, and blanks
    // must not be written as "+" either.
    EXPECT_FALSE(r.raw.body.contains('+'));
    // An unescaped "&" in the text would split the body into a second field.
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(r.raw.body)).queryItems().size(), 1);
}

TEST(DichNhanhMay, FallbackAfterAnyPrimaryFailure) {
    // An error status, valid JSON without a translation, a body that is no JSON, and a connection
    // dropped without an answer. The second and third come with status 200, so the status alone
    // can't decide.
    const FakeTranslate::Reply hong[] = {
        FakeTranslate::Reply::raw(500, "x"),
        FakeTranslate::Reply::jsonArray(200, QJsonArray{QJsonArray{}}),
        FakeTranslate::Reply::raw(200, "<html>"),
        FakeTranslate::Reply::drops(),
    };
    for (const auto& h : hong) {
        FakeTranslate fake;
        fake.primary(h);
        fake.fallback(FakeTranslate::fallbackReply(QJsonArray{QJsonArray{"Xin chào", "en"}}));
        const auto kq = syncWait(DichMay().google("Hello there & you", "vi"));
        ASSERT_TRUE(kq);
        EXPECT_EQ(*kq, (CapDich{"Xin chào", "en"}));
        const auto rs = fake.requests();
        ASSERT_FALSE(rs.isEmpty());
        // Only the last request is checked, which leaves open how many primary attempts came
        // before it.
        EXPECT_FALSE(rs.last().primary);
        EXPECT_EQ(rs.last().raw.method, "GET");
        EXPECT_TRUE(rs.last().raw.target.startsWith("/translate_a/t?client=dict-chrome-ex&sl=auto&tl=vi&q="));
        EXPECT_TRUE(rs.last().raw.target.endsWith("Hello%20there%20%26%20you"));
        EXPECT_EQ(rs.last().text, "Hello there & you");
        EXPECT_EQ(rs.last().raw.header("user-agent"), DichMay::userAgent);
    }
}

TEST(DichNhanhMay, FallbackOnlyUpTo1500Characters) {
    FakeTranslate fake;
    fake.primary(FakeTranslate::Reply::raw(503, "busy"));
    fake.fallback(FakeTranslate::fallbackReply(QJsonArray{"ok"}));
    // Grapheme clusters, not code units: "e" with a combining accent counts once.
    const QString e = QStringLiteral("e\u0301");
    // Each cluster is two UTF-16 units, so this text is 3000 units long and still within the limit
    // of 1500.
    EXPECT_TRUE(syncWait(DichMay().google(e.repeated(1500), "vi")));
    EXPECT_FALSE(syncWait(DichMay().google(e.repeated(1501), "vi")));
    const auto rs = fake.requests();
    // The first text makes two requests, primary then fallback; the second makes one, because 1501
    // clusters rule the fallback out.
    ASSERT_EQ(rs.size(), 3);
    EXPECT_FALSE(rs.at(1).primary);
    EXPECT_TRUE(rs.at(2).primary);
}

TEST(DichNhanhMay, BothEndpointsFailingGiveNothing) {
    FakeTranslate fake;
    fake.primary(FakeTranslate::Reply::raw(500, "x"));
    fake.fallback(FakeTranslate::Reply::raw(200, "[[]]"));
    EXPECT_FALSE(syncWait(DichMay().google("Hello", "vi")));
    // An unreachable service is a failure too.
    qputenv("QUORVEL_DICH_URL", testsupport::unreachableUrl);
    // Both addresses must be unreachable, or one endpoint would still be contacted.
    qputenv("QUORVEL_DICH_PHU_URL", testsupport::unreachableUrl);
    EXPECT_FALSE(syncWait(DichMay().google("Hello", "vi")));
    // A target that is no language code never reaches the address.
    EXPECT_FALSE(syncWait(DichMay().google("Hello", "vi&q=x")));
}

struct CaHuong {
    const char* ten;
    const char* phatHien;  // what the service detects; "" for nothing
    QStringList dich;      // targets asked, in order
    const char* tu;
    const char* sang;
};

// The chosen target is asked first. Unless the service detects the interface language as the
// source, a second request asks for the interface language and its answer is the one returned.
// With "en" detected, "ja" is asked, then "vi", and the text is "Chào@vi".
TEST(DichNhanhMay, DirectionRule) {
    NgonNguTam nn("vi");
    const CaHuong ca[] = {
        {"Vietnamese text goes into the chosen language", "vi", {"ja"}, "vi", "ja"},
        {"Other text comes back into Vietnamese", "en", {"ja", "vi"}, "en", "vi"},
        {"No source detected: into Vietnamese", "", {"ja", "vi"}, "", "vi"},
    };
    for (const CaHuong& c : ca) {
        FakeTranslate fake;
        const QString phatHien = c.phatHien;
        if (phatHien.isEmpty()) {
            fake.primary(FakeTranslate::primaryReply({"x"}, std::nullopt));
        } else {
            // The target is echoed in the text, so the result shows which of the two calls it came
            // from.
            fake.translateWith([phatHien](const QString& text, const QString& target) {
                return std::optional<std::pair<QString, QString>>({text + "@" + target, phatHien});
            });
        }
        DichGia g;
        auto d = g.tao(true, "ja");
        const auto kq = syncWait(d->dich("Chào"));
        ASSERT_TRUE(kq) << c.ten;
        EXPECT_EQ(kq->tu, c.tu) << c.ten;
        EXPECT_EQ(kq->sang, c.sang) << c.ten;
        QStringList hoi;
        for (const auto& r : fake.requests()) hoi.append(r.target);
        EXPECT_EQ(hoi, c.dich) << c.ten;
        EXPECT_EQ(kq->chu, phatHien.isEmpty() ? QStringLiteral("x") : QStringLiteral("Chào@") + c.sang) << c.ten;
    }
}

TEST(DichNhanhMay, SecondCallFailingFailsTheWhole) {
    NgonNguTam nn("en");
    FakeTranslate fake;
    // The queued reply serves the first request only; the standing error answers after that. "de"
    // is not the interface language, so a second translation into English is tried and fails on
    // both endpoints: one request plus two makes three. The French text already received must not
    // be returned in its place.
    fake.queuePrimary(FakeTranslate::primaryReply({"Bonjour"}, "de"));
    fake.primary(FakeTranslate::Reply::raw(500, "x"));
    fake.fallback(FakeTranslate::Reply::raw(500, "x"));
    DichGia g;
    auto d = g.tao(true, "fr");
    EXPECT_FALSE(syncWait(d->dich("Guten Tag")));
    EXPECT_EQ(fake.requests().size(), 3);
}

}  // namespace
