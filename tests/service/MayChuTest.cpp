#include "service/MayChu.h"

#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "core/SoDo.h"
#include "service/BiMat.h"
#include "support/FakeMachineIdentity.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeSecretStore.h"
#include "support/FakeVelmora.h"
#include "support/QtPrinters.h"
#include "support/SyncWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testsupport::FakeVelmora;
using testsupport::syncWait;
using Reply = FakeVelmora::Reply;

namespace {

// 64 hex digits, put in the fake store in SetUp so that the pairing body can be compared with a
// known value.
const QByteArray kSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// One character over the shortest token the client adopts, which is 21.
const QString kToken = QStringLiteral("tok-123456789012345678");  // 22 characters

// Owns the fakes and at most one client, built on demand so that a test can first change the
// environment, the token file or the fakes. Tests that need several clients build their own from
// the same fakes.
class MayChuTest : public ::testing::Test {
protected:
    // The language is fixed because status and error texts are compared as literal English. The
    // token file lies in the program's own folder, not in the temporary one, so a leftover would
    // make the next client start out linked.
    void SetUp() override {
        NgonNgu::datCaiDat(QStringLiteral("en"));
        fake.useAsService();
        kho->hold(kSecret);
        fileToken = QDir(Luat::thuMucTevrik()).filePath(QStringLiteral("token.txt"));
        QFile::remove(fileToken);
    }
    // The client goes first, so none is alive while its token file is removed and the language is
    // put back.
    void TearDown() override {
        mc.reset();
        QFile::remove(fileToken);
        NgonNgu::datCaiDat(QStringLiteral("auto"));
    }

    // Builds the client on the first call and returns the same one afterwards. What construction
    // reads can therefore only be changed before the first call, or after mc.reset().
    MayChu& client() {
        if (!mc) mc = std::make_unique<MayChu>(may, mang, std::make_shared<BiMat>(kho, dir.filePath("bi-mat.txt")));
        return *mc;
    }
    // A failed ASSERT leaves only this helper, not the calling test. The file is closed on return,
    // so its bytes are on disk before a client reads them.
    void writeTokenFile(const QByteArray& bytes) {
        QFile f(fileToken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A linked client.
    MayChu& linked() {
        // Written before client() is called: a client that already exists would not pick the file
        // up by itself.
        writeTokenFile(kToken.toUtf8());
        MayChu& c = client();
        EXPECT_EQ(c.token(), kToken);
        return c;
    }
    // Constant values, so two calls give equal JSON and ReportBody can use a second call as the
    // expected "do" object.
    static SoDo reading() {
        SoDo s;
        s.cpuTen = QStringLiteral("Ryzen 7");
        s.cpuDo = 61.5;
        s.luc = QStringLiteral("2026-03-01T19:30:00Z");
        return s;
    }

    // Members are destroyed in reverse order, so the client declared below goes before the server
    // and the fakes it uses.
    FakeVelmora fake;
    QTemporaryDir dir;
    // Shared with the client, so a test can still change what the fakes answer after handing them
    // over.
    std::shared_ptr<FakeMachineIdentity> may = std::make_shared<FakeMachineIdentity>();
    std::shared_ptr<FakeNetworkAddresses> mang = std::make_shared<FakeNetworkAddresses>();
    std::shared_ptr<FakeSecretStore> kho = std::make_shared<FakeSecretStore>();
    std::unique_ptr<MayChu> mc;
    QString fileToken;
};

// ---- the request ----

TEST_F(MayChuTest, RequestResultFollowsTheReply) {
    struct Case {
        const char* name;
        Reply reply;
        int status;
        QJsonObject body;
    };
    const QJsonObject obj{{"a", 1}, {"b", "x"}};
    // The status is kept whatever the body holds, while anything but a JSON object leaves the body
    // empty: an array with 200 gives 200 and {}. That keeps -1 free to mean that no reply came.
    const QList<Case> cases = {
        {"object", Reply::json(200, obj), 200, obj},
        {"html error page", Reply::raw(500, "<html>oops</html>", "text/html"), 500, {}},
        {"array", Reply::jsonArray(200, QJsonArray{1, 2}), 200, {}},
        {"number", Reply::raw(201, "42", "application/json"), 201, {}},
        {"empty body", Reply::raw(204, ""), 204, {}},
        {"object with 404", Reply::json(404, obj), 404, obj},
    };
    MayChu& c = client();
    for (const Case& k : cases) {
        fake.reply("GET", "/x", k.reply);
        const MayChu::KetQua r = syncWait(c.goiJson(QStringLiteral("/x")));
        EXPECT_EQ(r.ma, k.status) << k.name;
        EXPECT_EQ(r.traLoi, k.body) << k.name;
    }
}

TEST_F(MayChuTest, NoReplyGivesMinusOneWithOnlyAnError) {
    MayChu& c = client();
    // Looks like a pairing success, with a 21-character token and a code. If a half-received body
    // were parsed, these keys would show up beside "error" and fail the check on the keys.
    const QByteArray body = R"({"token":"123456789012345678901","ma":"A1B2C3"})";
    // A reply whose body never fully arrives is no reply either, whatever its head said; one that
    // stops coming, or trickles in, runs out of time on the request's whole deadline and says so;
    // a body past the cap ends the request at once, long before its deadline (which here only a
    // very slow stream could reach). Only the cases that must end on the deadline get a short one,
    // so a loaded machine cannot make the others time out first.
    const QByteArray tooLarge = "The server's reply was too large.";
    constexpr int ngan = 300;
    constexpr int dai = 20000;
    const struct {
        const char* ten;
        Reply reply;
        QString loi;  // empty: the system's own description
        int hanMs;
    } ca[] = {
        {"dropped", Reply::drops(), {}, dai},
        {"silent", Reply::hangs(), "The request timed out.", ngan},
        {"body stalls", Reply::cutShort(200, body, false), "The request timed out.", ngan},
        {"body cut", Reply::cutShort(200, body, true), {}, dai},
        {"body trickles", Reply::streams(1, 100), "The request timed out.", ngan},
        {"body without end", Reply::streams(64 << 10, 1), tooLarge, dai},
        {"body too large", Reply::raw(200, QByteArray(MayChu::toiDaByte + 1, ' ')), tooLarge, dai},
    };
    for (const auto& k : ca) {
        SCOPED_TRACE(k.ten);
        // The deadline belongs to the client and stays until changed, so it is set before every
        // request rather than once.
        c.datThoiHan(std::chrono::milliseconds(k.hanMs));
        fake.reply("GET", "/x", k.reply);
        QElapsedTimer dong;
        dong.start();
        const MayChu::KetQua kq = syncWait(c.goiJson(QStringLiteral("/x")));
        // 5 seconds is generous against a 300 ms deadline yet catches a timeout that restarts
        // whenever a byte arrives, since the trickling body would then keep the request open.
        if (k.hanMs == ngan) {
            EXPECT_LT(dong.elapsed(), 5000);
        }
        EXPECT_EQ(kq.ma, -1);
        ASSERT_EQ(kq.traLoi.keys(), QStringList{"error"});
        const QString loi = kq.traLoi.value("error").toString();
        // The system's wording differs between platforms, so it only has to be present and not be
        // the timeout text.
        if (k.loi.isEmpty()) {
            EXPECT_FALSE(loi.isEmpty());
            EXPECT_NE(loi, "The request timed out.");
        } else {
            EXPECT_EQ(loi, k.loi);
        }
    }
    // The error text is made in the language in force when the request fails, so the same client
    // now answers in Vietnamese.
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    c.datThoiHan(std::chrono::milliseconds(ngan));
    fake.reply("GET", "/x", Reply::hangs());
    EXPECT_EQ(syncWait(c.goiJson(QStringLiteral("/x"))).traLoi.value("error").toString(),
              "Yêu cầu đã hết thời gian chờ.");
}

TEST_F(MayChuTest, RequestCarriesAgentTokenMethodAndBody) {
    MayChu& c = client();
    fake.setFallback(Reply::json(200, {}));

    // Without an explicit method, the body decides: none gives GET, any body gives POST. An empty
    // object still counts as a body and is sent as "{}", while std::nullopt sends nothing.
    syncWait(c.goiJson(QStringLiteral("/get")));
    syncWait(c.goiJson(QStringLiteral("/post"), QJsonObject{{"k", 1.5}}, QStringLiteral("abc")));
    syncWait(c.goiJson(QStringLiteral("/put"), QJsonObject{}, std::nullopt, QStringLiteral("PUT")));
    syncWait(c.goiJson(QStringLiteral("/del?x=1"), std::nullopt, QStringLiteral("abc"), QStringLiteral("DELETE")));

    const auto rs = fake.requests();
    ASSERT_EQ(rs.size(), 4);
    // The same version appears as phienBan in the pairing and report bodies below, so raising it
    // changes the expectations in all three places.
    for (const auto& r : rs) EXPECT_EQ(r.header("User-Agent"), "Quorvel-mac/2.0.2");

    EXPECT_EQ(rs[0].method, "GET");
    EXPECT_FALSE(rs[0].hasHeader("Authorization"));
    EXPECT_TRUE(rs[0].body.isEmpty());

    EXPECT_EQ(rs[1].method, "POST");
    EXPECT_EQ(rs[1].header("Authorization"), "Bearer abc");
    EXPECT_EQ(rs[1].header("Content-Type"), "application/json");
    EXPECT_EQ(rs[1].body, R"({"k":1.5})");

    EXPECT_EQ(rs[2].method, "PUT");
    EXPECT_EQ(rs[2].body, "{}");

    EXPECT_EQ(rs[3].method, "DELETE");
    EXPECT_EQ(rs[3].target, "/del?x=1");
    EXPECT_TRUE(rs[3].body.isEmpty());
}

TEST_F(MayChuTest, BadBaseAddressFailsWithoutTouchingTheNetwork) {
    for (const char* base : {"not an address", "", "ftp://127.0.0.1", "file:///etc"}) {
        // Set before the client is built, because the base address is fixed at construction. This
        // is also why each address gets a client of its own.
        qputenv("BRISNEL_TEVRIK_URL", base);
        MayChu c(may, mang, std::make_shared<BiMat>(kho, dir.filePath("bi-mat.txt")));
        const MayChu::KetQua r = syncWait(c.goiJson(QStringLiteral("/api/thiet-bi/tai-khoan")));
        EXPECT_EQ(r.ma, -1) << base;
        EXPECT_TRUE(r.traLoi.contains("error")) << base;
    }
    EXPECT_EQ(fake.requestCount(), 0);
}

TEST_F(MayChuTest, BodyJsonCannotExpressIsNotSent) {
    MayChu& c = client();
    fake.setFallback(Reply::json(200, {}));
    // JSON has no notation for these, and Qt would write them as null, silently changing the
    // reading. The value sits one object down, so looking at the top level alone would miss it.
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity()};
    for (double d : bad) {
        const QJsonObject body{{"do", QJsonObject{{"cpuDo", d}}}};
        const MayChu::KetQua r = syncWait(c.goiJson(QStringLiteral("/x"), body));
        EXPECT_EQ(r.ma, -1);
        EXPECT_TRUE(r.traLoi.contains("error"));
    }
    EXPECT_EQ(fake.requestCount(), 0);
}

TEST_F(MayChuTest, TokenNeverFollowsARedirectToAnotherHost) {
    // A second server with its own request count: zero there shows that neither the token nor the
    // request itself reached the other host.
    FakeVelmora other;
    other.setFallback(Reply::json(200, {{"stolen", true}}));
    fake.reply("GET", "/away", Reply::redirect(other.url() + "/catch"));
    fake.reply("GET", "/old", Reply::redirect(QStringLiteral("/new")));
    fake.reply("GET", "/new", Reply::json(200, {{"ok", true}}));
    MayChu& c = client();

    const MayChu::KetQua away = syncWait(c.goiJson(QStringLiteral("/away"), std::nullopt, kToken));
    EXPECT_EQ(away.ma, 302);  // not followed: the redirect itself is the reply
    EXPECT_FALSE(away.traLoi.contains("stolen"));
    EXPECT_EQ(other.requestCount(), 0);

    // A redirect within the same host is followed, so the 302 above is a decision about the host
    // and not redirects being switched off altogether.
    const MayChu::KetQua same = syncWait(c.goiJson(QStringLiteral("/old"), std::nullopt, kToken));
    EXPECT_EQ(same.ma, 200);
    EXPECT_EQ(same.traLoi.value("ok"), true);
}

TEST_F(MayChuTest, TokenWithControlCharacterIsNotSent) {
    MayChu& c = client();
    // A line break in a header value would end the Authorization header and start a second one, so
    // the call fails with -1 before anything is sent.
    const MayChu::KetQua r =
        syncWait(c.goiJson(QStringLiteral("/x"), std::nullopt, QStringLiteral("abc\r\nX-Evil: 1")));
    EXPECT_EQ(r.ma, -1);
    EXPECT_EQ(fake.requestCount(), 0);
}

// ---- token file ----

TEST_F(MayChuTest, TokenFileIsAdoptedOnlyWhenUsable) {
    struct Case {
        QByteArray file;
        QString expected;
    };
    // Length is counted after trimming and must exceed 20. The fourth row is 25 bytes long but
    // holds only 19 digits, so it is refused. The last two rows are long enough and fail on their
    // content alone.
    const QList<Case> cases = {
        {"12345678901234567890", {}},                            // 20 characters
        {"123456789012345678901", "123456789012345678901"},      // 21
        {"  123456789012345678901\n", "123456789012345678901"},  // spaces and line end do not count
        {"   1234567890123456789  \n", {}},
        {"\xff\xfe"
         "12345678901234567890123",
         {}},                                // not UTF-8
        {"1234567890\n12345678901234", {}},  // a line break inside
    };
    for (const Case& k : cases) {
        writeTokenFile(k.file);
        // A new client for each file, because one that already holds a token keeps it when the
        // file turns out unusable.
        MayChu c(may, mang, std::make_shared<BiMat>(kho, dir.filePath("bi-mat.txt")));
        EXPECT_EQ(c.token(), k.expected) << k.file.constData();
    }
}

TEST_F(MayChuTest, ReloadAdoptsANewTokenAndKeepsTheHeldOneOtherwise) {
    MayChu& c = client();
    EXPECT_FALSE(c.coToken());
    // Four reloads follow: no file, a new token, the same token, a token too short. Only the
    // second changes what is held, hence a single signal.
    QSignalSpy spy(&c, &MayChu::tokenDoi);

    c.napLaiToken();  // no file
    writeTokenFile(kToken.toUtf8() + "\n");
    c.napLaiToken();
    EXPECT_EQ(c.token(), kToken);
    c.napLaiToken();  // same token: no change announced
    writeTokenFile("short");
    c.napLaiToken();
    EXPECT_EQ(c.token(), kToken);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(MayChuTest, SignOutForgetsTokenCodeAndFile) {
    MayChu& c = linked();
    fake.reply("POST", "/api/thiet-bi/pc-do", Reply::json(500, {}));
    syncWait(c.bao(reading()));  // sets loiMang
    c.goGhep();
    EXPECT_FALSE(c.coToken());
    EXPECT_TRUE(c.maGhep().isEmpty());
    EXPECT_FALSE(QFile::exists(fileToken));
    EXPECT_EQ(c.trangThai(), "Not linked yet");
    // Signing out clears the link but not the network flag, which still tells of the failed report
    // above.
    EXPECT_TRUE(c.loiMang());
    c.goGhep();  // no file: nothing happens
}

// ---- addresses and identity ----

TEST_F(MayChuTest, LinkAddresses) {
    MayChu& c = client();
    const QString g = fake.url();
    EXPECT_EQ(c.goc(), g);
    EXPECT_EQ(c.linkDu(""), g);
    EXPECT_EQ(c.linkDu("/tai-khoan"), g + "/tai-khoan");
    EXPECT_EQ(c.linkDu("abc"), g + "abc");
    EXPECT_EQ(c.linkDu("https://x.example/a"), "https://x.example/a");
    EXPECT_EQ(c.linkDu("HTTP://x.example"), g + "HTTP://x.example");

    EXPECT_EQ(c.linkGhep(), g + "/tai-khoan?muc=thiet-bi");
    struct Case {
        QString ma;
        QString link;
    };
    // The code joins the link only when it has exactly six characters. The seven-character row
    // comes after the valid one, so it also shows that the earlier code does not linger in the
    // link.
    for (const Case& k : QList<Case>{{"A1B2C", g + "/tai-khoan?muc=thiet-bi"},
                                     {"A1B2C3", g + "/tai-khoan?muc=thiet-bi&ma=A1B2C3"},
                                     {"A1B2C3D", g + "/tai-khoan?muc=thiet-bi"}}) {
        fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::json(200, {{"ma", k.ma}}));
        syncWait(c.xinMa());
        EXPECT_EQ(c.linkGhep(), k.link) << k.ma.toStdString();
    }
}

TEST_F(MayChuTest, BaseAddressIsKeptFromConstruction) {
    // Trailing slashes are cut off, which keeps paths that begin with a slash from doubling it.
    // The later change of the variable has no effect on the client already built.
    qputenv("BRISNEL_TEVRIK_URL", QByteArray(fake.url().toUtf8() + "//"));
    MayChu& c = client();
    qputenv("BRISNEL_TEVRIK_URL", "https://elsewhere.example");
    EXPECT_EQ(c.goc(), fake.url());
}

TEST_F(MayChuTest, HomeNetworkAddress) {
    struct Case {
        const char* name;
        FakeNetworkAddresses net;
        QString expected;
    };
    auto net = [](QString route) {
        FakeNetworkAddresses n;
        n.defaultRoute = std::move(route);
        return n;
    };
    // The choice goes by rank. Real cards come before virtual interfaces; within a group the
    // interface carrying the default route wins, with its last listed address; failing that, the
    // first address listed is taken.
    QList<Case> cases;
    cases.append(
        {"default route wins", net("wlan0").add("eth0", "10.0.0.5").add("wlan0", "192.168.1.20"), "192.168.1.20"});
    cases.append({"last on the route interface", net("eth0").add("eth0", "192.168.1.2").add("eth0", "192.168.1.3"),
                  "192.168.1.3"});
    cases.append({"else first listed", net("").add("eth1", "172.200.1.1").add("eth0", "10.0.0.5"), "172.200.1.1"});
    cases.append({"route interface without a home address",
                  net("ppp0").add("ppp0", "100.64.0.1").add("eth0", "10.1.1.1"), "10.1.1.1"});
    cases.append({"card over a full tunnel carrying the route",
                  net("tun0").addVirtual("tun0", "10.8.0.2").add("wlan0", "192.168.1.20"), "192.168.1.20"});
    cases.append(
        {"card over bridges and containers",
         net("").addVirtual("docker0", "172.17.0.1").addVirtual("virbr0", "192.168.122.1").add("eth0", "10.0.0.5"),
         "10.0.0.5"});
    // Only when no card qualifies does the route choose among virtual interfaces: docker0 is
    // listed first, but br0 carries the route and gives its last address, 192.168.1.5.
    cases.append({"no card: the route's bridge",
                  net("br0")
                      .addVirtual("docker0", "172.17.0.1")
                      .addVirtual("br0", "192.168.1.4")
                      .addVirtual("br0", "192.168.1.5"),
                  "192.168.1.5"});
    cases.append({"no card and no route: first listed",
                  net("").addVirtual("wg0", "10.6.0.2").addVirtual("docker0", "172.17.0.1"), "10.6.0.2"});
    cases.append({"never qualify",
                  net("eth0")
                      .add("eth0", "100.64.0.1")
                      .add("eth0", "169.254.1.1")
                      .add("eth1", "10.0.0.1", false)
                      .add("lo", "10.0.0.2", true, true),
                  ""});
    for (const Case& k : cases) EXPECT_EQ(MayChu::lanIp(k.net), k.expected) << k.name;
}

TEST_F(MayChuTest, IdentityOfTheComputer) {
    MayChu& c = client();
    EXPECT_EQ(c.tenMay(), QStringLiteral("Mac Bàn của Lan"));
    EXPECT_EQ(c.fileToken(), fileToken);
    EXPECT_EQ(c.trangThai(), "Starting…");
    EXPECT_EQ(c.baoGiay(), 120);

    // SHA-1 of "brisnel-tevrik-pc:" and the identifier, first six bytes.
    EXPECT_EQ(c.chip(), "41002fc50d54");
    // Pinned values: a change to the prefix, the hash or the cut to six bytes would give every
    // computer a new chip. Even with both inputs empty the result is fixed.
    EXPECT_EQ(MayChu::tinhChip({}, {}), "f9a82de0bc65");
    // When the first argument is empty the second decides, so the same name gives the same chip
    // each time and another name gives another.
    const QString fromName = MayChu::tinhChip({}, "box");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{12}$").match(fromName).hasMatch());
    EXPECT_EQ(fromName, MayChu::tinhChip({}, "box"));
    EXPECT_NE(fromName, MayChu::tinhChip({}, "other box"));

    may->name.clear();
    MayChu nameless(may, mang, std::make_shared<BiMat>(kho, dir.filePath("bi-mat.txt")));
    // Without a name only the prefix is left, its trailing space included.
    EXPECT_EQ(nameless.tenMay(), "Mac ");
}

// ---- pairing ----

TEST_F(MayChuTest, PairingRequestBody) {
    MayChu& c = client();
    fake.reply("POST", "/api/thiet-bi/xin-ma", Reply::json(200, {{"ma", "A1B2C3"}}));
    syncWait(c.xinMa());
    const auto rs = fake.requests("POST", "/api/thiet-bi/xin-ma");
    ASSERT_EQ(rs.size(), 1);
    // Comparing whole objects ignores the order of keys but fails on an extra or a missing one, so
    // a new field in the request has to be added here.
    const QJsonObject expected{{"chip", c.chip()}, {"ten", c.tenMay()}, {"phienBan", "2.0.2"},
                               {"loai", "pc"},     {"he", "mac"},       {"biMat", QString::fromLatin1(kSecret)}};
    EXPECT_EQ(rs[0].json, expected);
    EXPECT_FALSE(rs[0].hasHeader("Authorization"));
}

TEST_F(MayChuTest, PairingReplies) {
    const QString t21 = QStringLiteral("123456789012345678901");
    const QString t20 = QStringLiteral("12345678901234567890");
    struct Case {
        const char* name;
        Reply reply;
        bool result;
        QString token;
        QString maGhep;  // "OLD" when the earlier code stays
        QString trangThai;
        bool biMatSai;
        bool loiMang;
    };
    const QString mismatch = QStringLiteral(
        "This Mac's device secret doesn't match the server. Open velmora → Account → Devices, remove this Mac, "
        "then sign in again.");
    // The order of precedence: a 403 with biMatSai as a real boolean beats everything and also
    // drops the old code; then a token over 20 characters, on any status; then a code that is a
    // string. The string "true" and the number 123456 count as absent, so those replies fall
    // through to the status text and "OLD" stays.
    const QList<Case> cases = {
        {"token", Reply::json(200, {{"token", t21}, {"ma", "ZZZZZZ"}}), true, t21, "", "Linked to your account", false,
         false},
        {"token on any status", Reply::json(202, {{"token", t21}}), true, t21, "", "Linked to your account", false,
         false},
        {"short token, code", Reply::json(200, {{"token", t20}, {"ma", "A1B2C3"}}), false, "", "A1B2C3",
         "Not linked yet", false, false},
        {"code of any length", Reply::json(200, {{"ma", "x"}}), false, "", "x", "Not linked yet", false, false},
        {"secret mismatch wins", Reply::json(403, {{"biMatSai", true}, {"ma", "A1B2C3"}, {"token", t21}}), false, "",
         "", mismatch, true, false},
        {"403 without the flag", Reply::json(403, {{"biMatSai", "true"}}), false, "", "OLD", "velmora returned 403",
         false, false},
        {"no keys", Reply::json(200, {}), false, "", "OLD", "Server returned no code", false, false},
        {"not json", Reply::raw(200, "<html/>", "text/html"), false, "", "OLD", "Server returned no code", false,
         false},
        {"server error", Reply::json(500, {{"ma", 123456}}), false, "", "OLD", "velmora returned 500", false, false},
        {"no reply", Reply::hangs(), false, "", "OLD", "Can't reach velmora", false, true},
    };
    for (const Case& k : cases) {
        // A row that links leaves its token file behind, and the next row's client would then
        // start out linked.
        QFile::remove(fileToken);
        MayChu c(may, mang, std::make_shared<BiMat>(kho, dir.filePath("bi-mat.txt")));
        // Gives the client an earlier code, so the second reply can be seen to replace it, clear
        // it or leave it alone.
        fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::json(200, {{"ma", "OLD"}}));
        syncWait(c.xinMa());
        // A short deadline only where no reply comes.
        if (k.loiMang) c.datThoiHan(std::chrono::milliseconds(200));
        fake.queue("POST", "/api/thiet-bi/xin-ma", k.reply);
        const bool r = syncWait(c.xinMa());
        EXPECT_EQ(r, k.result) << k.name;
        EXPECT_EQ(c.token(), k.token) << k.name;
        EXPECT_EQ(c.maGhep(), k.maGhep) << k.name;
        EXPECT_EQ(c.trangThai(), k.trangThai) << k.name;
        EXPECT_EQ(c.biMatSai(), k.biMatSai) << k.name;
        EXPECT_EQ(c.loiMang(), k.loiMang) << k.name;
        EXPECT_EQ(QFile::exists(fileToken), k.result) << k.name;
    }
}

TEST_F(MayChuTest, PairingFlagsClearOnTheNextRealReply) {
    MayChu& c = client();
    fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::json(403, {{"biMatSai", true}}));
    fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::hangs());
    fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::json(200, {{"ma", "A1B2C3"}}));
    syncWait(c.xinMa());
    c.datThoiHan(std::chrono::milliseconds(200));
    syncWait(c.xinMa());  // no reply: the mismatch stays, the network flag rises
    EXPECT_TRUE(c.biMatSai());
    EXPECT_TRUE(c.loiMang());
    // Back to a long deadline, so a slow machine cannot turn the third reply into another timeout.
    c.datThoiHan(std::chrono::seconds(15));
    syncWait(c.xinMa());
    EXPECT_FALSE(c.biMatSai());
    EXPECT_FALSE(c.loiMang());
}

TEST_F(MayChuTest, PairingCodeExpiry) {
    MayChu& c = client();
    fake.queue("POST", "/api/thiet-bi/xin-ma",
               Reply::json(200, {{"ma", "A1B2C3"}, {"hetLuc", "2026-03-01T19:30:00.250Z"}}));
    syncWait(c.xinMa());
    EXPECT_EQ(c.maHetLuc(), QDateTime::fromString("2026-03-01T19:30:00.250Z", Qt::ISODateWithMs));

    for (const QJsonObject& reply :
         {QJsonObject{{"ma", "B1B2C3"}}, QJsonObject{{"ma", "B1B2C3"}, {"hetLuc", "soon"}}}) {
        fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::json(200, reply));
        // A missing or unreadable expiry becomes 900 seconds from the moment of the reply. That
        // moment is not known exactly, so the result is bracketed between times taken before and
        // after the call.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        syncWait(c.xinMa());
        EXPECT_GE(c.maHetLuc(), before.addSecs(900));
        EXPECT_LE(c.maHetLuc(), QDateTime::currentDateTimeUtc().addSecs(900));
    }
}

TEST_F(MayChuTest, LinkingWritesAPrivateTokenFile) {
    MayChu& c = client();
    fake.reply("POST", "/api/thiet-bi/xin-ma", Reply::json(200, {{"token", kToken}}));
    ASSERT_TRUE(syncWait(c.xinMa()));
    QFile f(fileToken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kToken.toUtf8());
    // Qt reports the owner's rights under both the Owner and the User flags on Unix. With those
    // masked out nothing may remain, so no group, other or execute right is set.
    EXPECT_EQ(f.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0);
}

TEST_F(MayChuTest, LockedSecretStoreSendsNoPairingRequest) {
    kho->setState(SecretStore::State::Locked);
    MayChu& c = client();
    EXPECT_FALSE(syncWait(c.xinMa()));
    EXPECT_EQ(fake.requestCount(), 0);
    EXPECT_TRUE(c.trangThai().contains("keyring"));
    EXPECT_FALSE(c.trangThai().contains(QString::fromLatin1(kSecret)));
    // A locked store may still hold the real secret. Writing a new one would replace it and the
    // server would then see a mismatch, so the client neither writes nor asks for a code.
    EXPECT_TRUE(kho->writes().isEmpty());
}

TEST_F(MayChuTest, StatusTextsFollowTheLanguageWhenSet) {
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    MayChu& c = client();
    EXPECT_EQ(c.trangThai(), "Đang khởi động…");
    fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::json(200, {}));
    syncWait(c.xinMa());
    EXPECT_EQ(c.trangThai(), "Máy chủ không trả mã");
    NgonNgu::datCaiDat(QStringLiteral("en"));
    // The text is stored when the status changes and not translated when read, so switching the
    // language leaves it as it was until the next change.
    EXPECT_EQ(c.trangThai(), "Máy chủ không trả mã");
}

// ---- stats report ----

TEST_F(MayChuTest, ReportWithoutTokenSendsNothing) {
    MayChu& c = client();
    EXPECT_FALSE(syncWait(c.bao(reading())));
    EXPECT_EQ(fake.requestCount(), 0);
}

TEST_F(MayChuTest, ReportBody) {
    mang->add("eth0", "192.168.1.20");
    MayChu& c = linked();
    fake.reply("POST", "/api/thiet-bi/pc-do", Reply::json(200, {}));
    const QJsonObject game{{"ten", "Hades"}, {"exe", "Hades"}, {"batDau", "2026-03-01T19:00:00Z"}};
    const QJsonObject alert{{"loai", "gpu"}, {"doC", 88.5}};
    ASSERT_TRUE(syncWait(c.bao(reading(), game, alert)));
    // Without a game or an alert the keys are left out altogether rather than sent as null.
    ASSERT_TRUE(syncWait(c.bao(reading())));
    const auto rs = fake.requests("POST", "/api/thiet-bi/pc-do");
    ASSERT_EQ(rs.size(), 2);
    const QJsonObject expected{{"lanIp", "192.168.1.20"}, {"cong", 3696}, {"phienBan", "2.0.2"},
                               {"do", reading().json()},  {"game", game}, {"canhBao", alert}};
    EXPECT_EQ(rs[0].json, expected);
    EXPECT_EQ(rs[0].header("Authorization"), "Bearer " + kToken.toUtf8());
    EXPECT_FALSE(rs[1].json.contains("game"));
    EXPECT_FALSE(rs[1].json.contains("canhBao"));
}

TEST_F(MayChuTest, ReportIntervalFromTheService) {
    struct Case {
        QJsonValue baoMoiGiay;
        int expected;
    };
    // Whole numbers are clamped to 60 to 3600, so 30 becomes 60 and -7 does too; a fraction, a
    // string or a missing key keeps the default of 120. Converting 1e300 to int is undefined in
    // C++, so the range has to be applied while it is still a double.
    const QList<Case> cases = {{30, 60},     {5000, 3600},        {300, 300}, {300.5, 120},
                               {"300", 120}, {QJsonValue(), 120}, {-7, 60},   {1e300, 3600}};
    for (const Case& k : cases) {
        writeTokenFile(kToken.toUtf8());
        MayChu c(may, mang, std::make_shared<BiMat>(kho, dir.filePath("bi-mat.txt")));
        QJsonObject reply;
        // The null row stands for a reply without the key.
        if (!k.baoMoiGiay.isNull()) reply.insert("baoMoiGiay", k.baoMoiGiay);
        fake.queue("POST", "/api/thiet-bi/pc-do", Reply::json(200, reply));
        EXPECT_TRUE(syncWait(c.bao(reading())));
        EXPECT_EQ(c.baoGiay(), k.expected) << k.baoMoiGiay.toVariant().toString().toStdString();
        EXPECT_TRUE(c.guiLuc().isValid());
        EXPECT_EQ(c.trangThai(), "Sending");
        EXPECT_FALSE(c.loiMang());
    }
}

TEST_F(MayChuTest, ReportRejectedTokenUnlinks) {
    MayChu& c = linked();
    fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::json(200, {{"ma", "A1B2C3"}}));
    syncWait(c.xinMa());
    // Raises the network flag first, so the checks after the 401 can show that a rejection does
    // not lower it.
    fake.queue("POST", "/api/thiet-bi/pc-do", Reply::json(500, {}));
    syncWait(c.bao(reading()));
    ASSERT_TRUE(c.loiMang());
    // Leaves only the rejected report to be counted at the end.
    fake.clearRequests();

    fake.queue("POST", "/api/thiet-bi/pc-do", Reply::json(401, {}));
    EXPECT_FALSE(syncWait(c.bao(reading())));
    EXPECT_FALSE(c.coToken());
    EXPECT_FALSE(QFile::exists(fileToken));
    EXPECT_TRUE(c.maGhep().isEmpty());
    EXPECT_EQ(c.trangThai(), "This Mac was removed from the account — getting a new code");
    EXPECT_TRUE(c.loiMang());
    EXPECT_EQ(fake.requestCount(), 1);  // no new code is asked for
}

TEST_F(MayChuTest, RejectionOfAReplacedTokenKeepsTheNewLink) {
    MayChu& c = linked();
    fake.queue("POST", "/api/thiet-bi/pc-do", Reply::json(401, {}).after(300));
    auto task = c.bao(reading());
    // Makes sure the request has left with the old token before the file is swapped; otherwise it
    // might carry the new one. The 401 then concerns a token no longer held, so the report fails
    // but the new link and its file stay.
    ASSERT_TRUE(fake.waitForRequests(1));
    const QString newer = QStringLiteral("tok-newer-9876543210987654");
    writeTokenFile(newer.toUtf8());
    c.napLaiToken();
    EXPECT_FALSE(syncWait(std::move(task)));
    EXPECT_EQ(c.token(), newer);
    EXPECT_TRUE(QFile::exists(fileToken));
}

TEST_F(MayChuTest, ReportFailures) {
    MayChu& c = linked();
    // One success sets the sending time and a 300-second interval. The failures below must leave
    // both alone, even the 500 that offers an interval of 60.
    fake.queue("POST", "/api/thiet-bi/pc-do", Reply::json(200, {{"baoMoiGiay", 300}}));
    syncWait(c.bao(reading()));
    const QDateTime sent = c.guiLuc();

    struct Case {
        Reply reply;
        QString trangThai;
    };
    for (const Case& k : QList<Case>{{Reply::json(500, {{"baoMoiGiay", 60}}), "velmora returned 500"},
                                     {Reply::hangs(), "Can't reach velmora"}}) {
        // A short deadline only where no reply comes.
        if (k.trangThai == "Can't reach velmora") c.datThoiHan(std::chrono::milliseconds(300));
        fake.queue("POST", "/api/thiet-bi/pc-do", k.reply);
        EXPECT_FALSE(syncWait(c.bao(reading())));
        EXPECT_TRUE(c.loiMang());
        EXPECT_EQ(c.trangThai(), k.trangThai);
        EXPECT_EQ(c.guiLuc(), sent);
        EXPECT_EQ(c.baoGiay(), 300);
        EXPECT_EQ(c.token(), kToken);
    }
}

// ---- hardware upload ----

TEST_F(MayChuTest, HardwareUpload) {
    QJsonArray mon;
    for (int i = 0; i < 7; ++i)
        mon.append(QJsonObject{{"loai", "ram"}, {"hang", "Kingston"}, {"model", QString::number(i)}, {"ghiChu", ""}});

    {
        MayChu& c = client();
        EXPECT_EQ(syncWait(c.guiCauHinh(false, mon)), -1);
        EXPECT_EQ(fake.requestCount(), 0);
    }
    // The client above was built without a token file, so it has to go before linked() can build
    // one that finds the file.
    mc.reset();
    MayChu& c = linked();
    const QString before = c.trangThai();
    struct Case {
        Reply reply;
        int expected;
    };
    // The result is the service's count if soMon is a number, otherwise the number of items sent,
    // which is 7; any failure gives -1.
    for (const Case& k : QList<Case>{{Reply::json(200, {}), 7},
                                     {Reply::json(200, {{"soMon", 5}}), 5},
                                     {Reply::json(200, {{"soMon", "5"}}), 7},
                                     {Reply::json(401, {{"soMon", 5}}), -1},
                                     {Reply::json(500, {}), -1}}) {
        fake.queue("POST", "/api/thiet-bi/cau-hinh", k.reply);
        EXPECT_EQ(syncWait(c.guiCauHinh(true, mon)), k.expected);
    }
    // Unlike a report, an upload rejected with 401 does not unlink, and failed uploads touch
    // neither the status text nor the network flag.
    EXPECT_EQ(c.token(), kToken);
    EXPECT_EQ(c.trangThai(), before);
    EXPECT_FALSE(c.loiMang());

    const auto rs = fake.requests("POST", "/api/thiet-bi/cau-hinh");
    ASSERT_FALSE(rs.isEmpty());
    EXPECT_EQ(rs[0].json, (QJsonObject{{"kieu", "laptop"}, {"mon", mon}}));
    EXPECT_EQ(rs[0].header("Authorization"), "Bearer " + kToken.toUtf8());
}

TEST_F(MayChuTest, ClientGoneWhileARequestRunsEndsCleanly) {
    fake.reply("POST", "/api/thiet-bi/pc-do", Reply::json(200, {}).after(300));
    MayChu* c = &linked();
    auto task = c->bao(reading());
    ASSERT_TRUE(fake.waitForRequests(1));
    // Destroys the client while the delayed reply is still pending. The task outlives it and must
    // finish with false, without using the client's members again.
    mc.reset();
    EXPECT_FALSE(syncWait(std::move(task)));
}

}  // namespace
