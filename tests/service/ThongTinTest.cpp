/*
 * Checks how ThongTin::doc turns a JSON snapshot into a value or refuses it. Apart from the full
 * snapshot, the tests start from the small valid object of toiThieu and change it, mostly one
 * value at a time through voi, so that a result can be traced to that value. Three outcomes are
 * kept apart: an optional part that is absent, a negative count that is dropped while the rest
 * stands, and a missing or mistyped value that fails everything. Two tests also pass t->json()
 * back through doc, which ties the writer to the reader.
 */
#include "service/ThongTin.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object, so a typo
// in a fixture shows up as missing fields and not as a parse error.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The smallest snapshot the service may send.
QJsonObject toiThieu() {
    return json(R"({"ten":"Linh","handle":"linh","anh":"","chuaDoc":2,"thongBao":[],"sapToi":[]})");
}

// Takes the object by value, so the caller's base stays as it was and can serve many cases. An
// existing key is replaced: with "chuaDoc" and 0, the 2 of toiThieu becomes 0.
QJsonObject voi(QJsonObject o, const QString& khoa, const QJsonValue& v) {
    o.insert(khoa, v);
    return o;
}

}  // namespace

TEST(ThongTin, MinimalSnapshotHasNoOptionalParts) {
    const auto t = ThongTin::doc(toiThieu());
    // Ends the test here when the snapshot was refused, since the lines below dereference t.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ten, "Linh");
    EXPECT_EQ(t->handle, "linh");
    EXPECT_EQ(t->chuaDoc, 2);
    EXPECT_FALSE(t->hang || t->level || t->kc || t->boss || t->hoSo);
    EXPECT_TRUE(t->thongBao.isEmpty());
    EXPECT_TRUE(t->sapToi.isEmpty());
    // Zero is a count like any other.
    EXPECT_EQ(ThongTin::doc(voi(toiThieu(), "chuaDoc", 0))->chuaDoc, 0);
}

TEST(ThongTin, FullSnapshotDecodesEveryField) {
    // No expectation below reads "thua" or "khac"; the snapshot has to decode with them present,
    // and hang must still equal {4, 900}.
    const auto t = ThongTin::doc(json(R"({
        "ten":"Linh","handle":"linh","anh":"https://x/a.png","kc":12.5,"chuaDoc":3,"thua":1,
        "hang":{"thu":4,"tong":900,"khac":true},
        "level":{"level":7,"exp":1234.5},
        "thongBao":[{"id":"a","noiDung":"Xin chào","luc":"2026-01-01T00:00:00Z","link":"/x"},
                    {"id":"a","noiDung":"Lần nữa","luc":"2026-01-01T00:00:01Z","link":null}],
        "boss":{"ten":"Rồng","dangMo":true,"moLuc":"2026-01-01T00:00:00Z","dongLuc":"2026-01-01T01:00:00Z"},
        "sapToi":[{"ten":"Giải","luc":"2026-01-02T00:00:00Z","link":"https://e"}],
        "hoSo":{"congKhai":false,"ngay":7,"tongPhut":600,"dangChoi":"Dota 2",
                "theoGame":[{"ten":"Dota 2","phut":500,"lan":9,"fps":144},{"ten":"CS2","phut":100,"lan":2,"fps":null}]}
    })"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kc, 12.5);
    EXPECT_EQ(t->hang, (ThongTin::Hang{4, 900}));
    EXPECT_EQ(t->level, (ThongTin::Level{7, 1234.5}));
    ASSERT_EQ(t->thongBao.size(), 2);  // two with one id are both kept
    EXPECT_EQ(t->thongBao[0].link, QString("/x"));
    // A link written as null reads as absent, and so does one left out, as in boss below.
    EXPECT_FALSE(t->thongBao[1].link);
    ASSERT_TRUE(t->boss);
    EXPECT_TRUE(t->boss->dangMo);
    EXPECT_FALSE(t->boss->link);
    // value(0) gives a default item when the list is empty, so a lost entry fails the comparison
    // instead of indexing out of range.
    EXPECT_EQ(t->sapToi.value(0).link, QString("https://e"));
    ASSERT_TRUE(t->hoSo);
    EXPECT_EQ(t->hoSo->dangChoi, QString("Dota 2"));
    EXPECT_EQ(t->hoSo->theoGame.value(0).fps, 144);
    EXPECT_FALSE(t->hoSo->theoGame.value(1).fps);

    // The writer gives back what the reader took.
    EXPECT_EQ(ThongTin::doc(t->json()), t);
}

TEST(ThongTin, OneBadValueFailsTheWholeSnapshot) {
    const QJsonObject goc = toiThieu();
    // Types are not converted: "3" is no count, and neither "true" nor 1 is a boolean. An optional
    // part may be left out, but once given it must be complete, so hang with only thu fails the
    // snapshot. A null is no way out for a required field such as anh.
    const struct {
        const char* ten;
        QJsonObject o;
    } hong[] = {
        {"missing ten",
         [&] {
             // voi can only set a key, so the rows that lack one copy the shared base and remove
             // it there.
             auto o = goc;
             o.remove("ten");
             return o;
         }()},
        {"null anh", voi(goc, "anh", QJsonValue::Null)},
        {"missing thongBao",
         [&] {
             auto o = goc;
             o.remove("thongBao");
             return o;
         }()},
        {"missing sapToi",
         [&] {
             auto o = goc;
             o.remove("sapToi");
             return o;
         }()},
        {"chuaDoc 3.5", voi(goc, "chuaDoc", 3.5)},
        {"chuaDoc as text", voi(goc, "chuaDoc", "3")},
        {"chuaDoc too large", json(R"({"ten":"","handle":"","anh":"","chuaDoc":1e30,"thongBao":[],"sapToi":[]})")},
        {"kc as text", voi(goc, "kc", "12")},
        {"handle as number", voi(goc, "handle", 5)},
        {"empty hang", voi(goc, "hang", QJsonObject())},
        {"hang without tong", voi(goc, "hang", json(R"({"thu":1})"))},
        {"hang as array", voi(goc, "hang", QJsonArray{1, 2})},
        {"notification without id", voi(goc, "thongBao", QJsonArray{json(R"({"noiDung":"x","luc":"y"})")})},
        {"notification link 5",
         voi(goc, "thongBao", QJsonArray{json(R"({"id":"a","noiDung":"x","luc":"y","link":5})")})},
        {"notification not an object", voi(goc, "thongBao", QJsonArray{"a"})},
        {"thongBao as object", voi(goc, "thongBao", QJsonObject())},
        {"dangMo as text", voi(goc, "boss", json(R"({"ten":"R","dangMo":"true","moLuc":"a","dongLuc":"b"})"))},
        {"dangMo as 1", voi(goc, "boss", json(R"({"ten":"R","dangMo":1,"moLuc":"a","dongLuc":"b"})"))},
        {"profile without theoGame", voi(goc, "hoSo", json(R"({"congKhai":true,"ngay":7,"tongPhut":1})"))},
        {"game line phut as text",
         voi(goc, "hoSo",
             json(R"({"congKhai":true,"ngay":7,"tongPhut":1,"theoGame":[{"ten":"A","phut":"5","lan":1}]})"))},
        {"event without luc", voi(goc, "sapToi", QJsonArray{json(R"({"ten":"A"})")})},
    };
    for (const auto& h : hong) {
        // Names the row in a failure message; the EXPECT below lets the remaining rows run after
        // one fails.
        SCOPED_TRACE(h.ten);
        EXPECT_FALSE(ThongTin::doc(h.o));
    }
}

// A count below zero is no count: it is absent, so that it shows as missing, and the rest of
// the snapshot stands.
TEST(ThongTin, NegativeCountsAreAbsentAndTheRestStands) {
    // Holds one notification, so that the loop below can see that the list survived the bad count.
    const QJsonObject goc = voi(toiThieu(), "thongBao", QJsonArray{json(R"({"id":"a","noiDung":"x","luc":"y"})")});
    // Complete and without negative counts, so the one a row puts in is the only cause of what it
    // sees.
    const QJsonObject hoSo =
        json(R"({"congKhai":true,"ngay":7,"tongPhut":60,"theoGame":[{"ten":"A","phut":5,"lan":1,"fps":60}]})");
    // Changes one key inside the profile, then puts that profile into the snapshot: ("ngay", -3)
    // leaves tongPhut at 60.
    const auto voiHoSo = [&](const char* k, qint64 v) { return voi(goc, "hoSo", voi(hoSo, k, v)); };
    const auto voiGame = [&](const char* k, qint64 v) {
        // Qt's JSON getters return copies, so the changed game has to be wrapped in a new array
        // and set back through the profile and the snapshot.
        QJsonObject g = hoSo.value("theoGame").toArray().first().toObject();
        g.insert(k, v);
        return voi(goc, "hoSo", voi(hoSo, "theoGame", QJsonArray{g}));
    };
    using T = ThongTin;
    // Apart from the unread row, each predicate also checks a neighbouring value, to show that the
    // part around the absent count was kept: with thu at -1, tong must still read 10.
    const struct {
        const char* ten;
        QJsonObject o;
        std::function<bool(const T&)> vang;  // the count that is absent
    } ca[] = {
        {"unread -5", voi(goc, "chuaDoc", -5), [](const T& t) { return !t.chuaDoc; }},
        {"rank #-1", voi(goc, "hang", json(R"({"thu":-1,"tong":10})")),
         [](const T& t) { return !t.hang->thu && t.hang->tong == 10; }},
        {"rank out of -10", voi(goc, "hang", json(R"({"thu":1,"tong":-10})")),
         [](const T& t) { return t.hang->thu == 1 && !t.hang->tong; }},
        {"level -2", voi(goc, "level", json(R"({"level":-2,"exp":5})")),
         [](const T& t) { return !t.level->level && t.level->exp == 5; }},
        {"-3 days", voiHoSo("ngay", -3), [](const T& t) { return !t.hoSo->ngay && t.hoSo->tongPhut == 60; }},
        {"-1 minutes in all", voiHoSo("tongPhut", -1),
         [](const T& t) { return !t.hoSo->tongPhut && t.hoSo->ngay == 7; }},
        {"a game of -5 minutes", voiGame("phut", -5),
         [](const T& t) { return !t.hoSo->theoGame[0].phut && t.hoSo->theoGame[0].lan == 1; }},
        {"a game played -1 times", voiGame("lan", -1),
         [](const T& t) { return !t.hoSo->theoGame[0].lan && t.hoSo->theoGame[0].phut == 5; }},
        {"a game at -60 fps", voiGame("fps", -60),
         [](const T& t) { return !t.hoSo->theoGame[0].fps && t.hoSo->theoGame[0].phut == 5; }},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        const auto t = ThongTin::doc(c.o);
        // The predicate and the checks after it dereference t, so a refused row ends the whole
        // test and not just its own turn.
        ASSERT_TRUE(t);
        EXPECT_TRUE(c.vang(*t));
        EXPECT_EQ(t->ten, "Linh");
        EXPECT_EQ(t->thongBao.size(), 1);
        // Written back, the absent count reads as absent again.
        EXPECT_EQ(ThongTin::doc(t->json()), t);
    }
    // Still integers: a negative fraction fails like any fraction.
    EXPECT_FALSE(ThongTin::doc(voi(goc, "chuaDoc", -2.5)));
}

TEST(ThongTin, NullOptionalsAreAbsentAndWholeFloatsCountAsIntegers) {
    QJsonObject o = toiThieu();
    // The keys are present with null here, while the minimal snapshot leaves them out; both forms
    // must read the same.
    for (const char* k : {"hang", "level", "kc", "boss", "hoSo"}) o.insert(k, QJsonValue::Null);
    // Stored as a double. A whole one such as 3.0 is accepted as the count 3, where 3.5 fails the
    // snapshot.
    o.insert("chuaDoc", 3.0);
    const auto t = ThongTin::doc(o);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->chuaDoc, 3);
    EXPECT_FALSE(t->hang || t->level || t->kc || t->boss || t->hoSo);

    EXPECT_EQ(soNguyenJson(QJsonValue(0)), 0);
    // This is 2^53 + 1, the first positive integer a double cannot hold: it would become
    // 9007199254740992. The check passes only if the number is read as a 64-bit integer
    // throughout.
    EXPECT_EQ(soNguyenJson(QJsonValue(qint64(9007199254740993))), qint64(9007199254740993));
    EXPECT_FALSE(soNguyenJson(QJsonValue(2.5)));
    EXPECT_FALSE(soNguyenJson(QJsonValue(true)));
}
