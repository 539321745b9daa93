/*
 * Drives the account model through a whole client against a fake HTTP service, with time advanced
 * by hand: one nhip() is one tick, so waits of many minutes run without a clock. Each test sets
 * the fake's replies, builds the pair with tao(), then calls the model and checks the requests
 * that left, the state it holds and the notices gathered in doi. The token passes through a file
 * that tests write with ghiToken(); the client takes it at construction, on a tick or through
 * napLaiToken(). Queued replies are used up before the standing routes, which lets a test change
 * one answer and leave the rest alone.
 */
#include "service/TaiKhoan.h"

#include "core/Chu.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "core/SoDo.h"
#include "service/GiaiMaAnh.h"
#include "service/BiMat.h"
#include "service/MayChu.h"
#include "support/AnhMau.h"
#include "support/FakeMachineIdentity.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeSecretStore.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeVelmora.h"
#include "support/SyncWait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using testsupport::FakeVelmora;
using Reply = FakeVelmora::Reply;

namespace {

const QString duongTk = QStringLiteral("/api/thiet-bi/tai-khoan");
const QString duongXin = QStringLiteral("/api/thiet-bi/xin-ma");
const QString token1 = QStringLiteral("tok-aaaaaaaaaaaaaaaaaaaaaaaa");
const QString token2 = QStringLiteral("tok-bbbbbbbbbbbbbbbbbbbbbbbb");

// A reply that decodes. With ten alone the read counts as a failure, as FailedReadsKeepTheSnapshot
// shows, while hoSo may be left out.
QJsonObject snapshot(const QString& ten, const QString& anh = QString()) {
    return QJsonObject{
        {"ten", ten},
        {"handle", "linh"},
        {"anh", anh},
        {"chuaDoc", 1},
        {"thongBao", QJsonArray{}},
        {"sapToi", QJsonArray{}},
        {"hoSo", QJsonObject{{"congKhai", false}, {"ngay", 7}, {"tongPhut", 5}, {"theoGame", QJsonArray{}}}}};
}

QByteArray anhMau(QSize co, const char* dang) {
    return testsupport::anhMau(co, Qt::red, dang);
}

// The picture is 3 by 2, so its centre square is 2 by 2, the size the avatar tests expect. Bytes
// in duoi follow the end of the PNG: they make the download larger without changing the picture.
QByteArray png(const QByteArray& duoi = {}) {
    return anhMau(QSize(3, 2), "PNG") + duoi;
}

class TaiKhoanTest : public ::testing::Test {
protected:
    FakeVelmora fake;
    std::unique_ptr<MayChu> may;
    std::unique_ptr<TaiKhoan> tk;
    std::shared_ptr<testsupport::FakeUrlOpener> moDiaChi = std::make_shared<testsupport::FakeUrlOpener>();
    // Bound to the opener's own list, so moDiaChi has to be declared first. The opener outlives
    // each tao(), and addresses opened by earlier models in the same test stay in the list.
    const QList<QUrl>& moWeb = moDiaChi->opened;
    // One entry for each call of the model's callback, in order; an empty optional means that no
    // account is signed in.
    QList<std::optional<ThongTin>> doi;

    void SetUp() override {
        // The error texts are compared in English, so the language is set here and put back to
        // automatic in TearDown().
        NgonNgu::datCaiDat(QStringLiteral("en"));
        fake.useAsService();
        tuyenMacDinh();
        // A token left in the file would be adopted by tao() and turn a signed-out test into a
        // signed-in one.
        QFile::remove(QDir(Luat::thuMucTevrik()).filePath("token.txt"));
    }
    void TearDown() override {
        // The model was given a raw pointer to the client, so it has to go first.
        tk.reset();
        may.reset();
        QFile::remove(QDir(Luat::thuMucTevrik()).filePath("token.txt"));
        NgonNgu::datCaiDat(QStringLiteral("auto"));
    }

    // Builds the client and the model; a token already in the token file is adopted.
    void tao() {
        auto kho = std::make_shared<FakeSecretStore>();
        kho->hold(QByteArray(64, 'a'));
        auto biMat = std::make_shared<BiMat>(kho, QDir::temp().filePath("bi-mat-tk.txt"));
        may = std::make_unique<MayChu>(std::make_shared<FakeMachineIdentity>(),
                                       std::make_shared<FakeNetworkAddresses>(), biMat);
        tk = std::make_unique<TaiKhoan>(may.get(), moDiaChi);
        // Set after construction, so doi records what later calls announce.
        tk->doi = [this](const std::optional<ThongTin>& t) { doi.append(t); };
    }
    void ghiToken(const QString& t) {
        QDir().mkpath(Luat::thuMucTevrik());
        QFile f(QDir(Luat::thuMucTevrik()).filePath("token.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(t.toUtf8());
    }
    void tuyenMacDinh() {
        fake.clearRoutes();
        fake.reply("GET", duongTk, Reply::json(200, snapshot("Linh")));
        fake.reply("POST", "/api/thiet-bi/go", Reply::json(200, QJsonObject{}));
    }
    // The client tries a dropped connection again, so every attempt must fail.
    void khongTraLoi(const QByteArray& method, const QString& duong) {
        // Unlike a queued reply this one stays in force for later requests, until the route is
        // replaced or tuyenMacDinh() clears the routes.
        fake.handle(method, duong, [](const FakeVelmora::Request&) { return Reply::drops(); });
    }
    // Runs one tick to its end, including the requests it makes, so a test can look at the results
    // straight afterwards.
    void nhip() { testsupport::syncWait(tk->nhip()); }
    // Counts since the start of the test or the last clearRequests(), so several tests compare the
    // number before and after a step.
    int soGoi(const QString& duong) const { return int(fake.requests("", duong).size()); }
};

}  // namespace

TEST_F(TaiKhoanTest, PairingWaitAsksEveryThirdTickAndGivesUpAfterNineHundred) {
    tao();
    // Ten ticks without a token ask for nothing but move the counter on. The wait then starts at
    // 10, which shows that its schedule runs from the sign-in and not from tick 0.
    for (int i = 0; i < 10; ++i) nhip();
    fake.queue("POST", duongXin, Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}));
    // The queued reply serves the sign-in itself; this standing one answers the repeats with the
    // same code, which keeps the wait going.
    fake.reply("POST", duongXin, Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}));
    testsupport::syncWait(tk->dangNhap());
    EXPECT_TRUE(tk->dangCho());
    EXPECT_EQ(tk->choTu(), 10);
    ASSERT_EQ(moWeb.size(), 1);
    EXPECT_EQ(moWeb[0].toString(), fake.url() + "/tai-khoan?muc=thiet-bi&ma=A1B2C3");

    QList<int> goiLuc;
    // From 10 the wait lasts through tick 910, which is 900 ticks. Requests fall on 13, 16 and so
    // on up to 910, so 300 in all, and the last one still leaves the model waiting.
    for (int giay = 11; giay <= 910; ++giay) {
        const int truoc = soGoi(duongXin);
        nhip();
        if (soGoi(duongXin) > truoc) goiLuc.append(giay);
        ASSERT_TRUE(tk->dangCho()) << giay;
    }
    QList<int> mongDoi;
    for (int giay = 13; giay <= 910; giay += 3) mongDoi.append(giay);
    EXPECT_EQ(goiLuc, mongDoi);

    // The tick that runs out neither asks nor takes over the token file.
    ghiToken(token1);
    const int truoc = soGoi(duongXin);
    nhip();
    EXPECT_FALSE(tk->dangCho());
    // -1 stands for no wait, since 0 is a tick at which a wait can start.
    EXPECT_EQ(tk->choTu(), -1);
    EXPECT_EQ(soGoi(duongXin), truoc);
    EXPECT_FALSE(may->coToken());
    // Running out of time is not reported as an error.
    EXPECT_FALSE(tk->loi());
    // With the wait over, the next tick behaves as usual: it adopts the token from the file and
    // reads the account at once.
    nhip();
    EXPECT_EQ(may->token(), token1);
    EXPECT_EQ(soGoi(duongTk), 1);
}

TEST_F(TaiKhoanTest, PairingWaitEnds) {
    const struct {
        const char* ten;
        Reply traLoi;  // to the first repeated request, at tick 4
        bool daGhep;
    } ca[] = {
        {"linked", Reply::json(200, QJsonObject{{"token", token1}}), true},
        {"secret mismatch", Reply::json(403, QJsonObject{{"biMatSai", true}}), false},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        fake.clearRequests();
        doi.clear();
        // The token of a case that linked must not be adopted by the next case's tao().
        QFile::remove(QDir(Luat::thuMucTevrik()).filePath("token.txt"));
        tao();
        // The wait begins at tick 1, so ticks 2 and 3 pass in silence and tick 4 sends the first
        // repeat.
        nhip();
        fake.queue("POST", duongXin, Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}));
        testsupport::syncWait(tk->dangNhap());
        ASSERT_TRUE(tk->dangCho());
        // Queued after the sign-in has finished, so that the repeat and not the sign-in receives
        // it.
        fake.queue("POST", duongXin, c.traLoi);
        nhip();
        nhip();
        EXPECT_TRUE(tk->dangCho());
        nhip();  // tick 4
        EXPECT_FALSE(tk->dangCho());
        EXPECT_EQ(may->coToken(), c.daGhep);
        // A linking reply reads the account on that same tick.
        EXPECT_EQ(soGoi(duongTk), c.daGhep ? 1 : 0);
        // The single notice of the linked case comes from the account read; a wait that ends in
        // refusal announces nothing.
        EXPECT_EQ(doi.size(), c.daGhep ? 1 : 0);
        if (c.daGhep)
            EXPECT_FALSE(tk->loi());
        else
            EXPECT_EQ(tk->loi(), may->trangThai());
    }

    // Cancel from the page stops the requests.
    fake.clearRequests();
    tao();
    fake.queue("POST", duongXin, Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}));
    testsupport::syncWait(tk->dangNhap());
    tk->huyCho();
    for (int i = 0; i < 6; ++i) nhip();
    // The one request is the sign-in's own. Six more ticks would have brought repeats at ticks 3
    // and 6 had the wait still been on.
    EXPECT_EQ(soGoi(duongXin), 1);
}

TEST_F(TaiKhoanTest, SignInOutcomes) {
    // A code of five characters is not accepted where the six of A1B2C3 are: no wait starts and no
    // page opens. A missing code has an error text of its own.
    const struct {
        const char* ten;
        Reply traLoi;
        bool daGhep;
        QString loi;  // empty: none
    } ca[] = {
        {"token", Reply::json(200, QJsonObject{{"token", token1}}), true, {}},
        {"short code", Reply::json(200, QJsonObject{{"ma", "ABCDE"}}), false, "Not linked yet"},
        {"no code", Reply::json(200, QJsonObject{}), false, "Server returned no code"},
        {"no reply", Reply::drops(), false, "Can't reach velmora"},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        QFile::remove(QDir(Luat::thuMucTevrik()).filePath("token.txt"));
        tao();
        // A queued drop would be used up by the first attempt and the client's retry would get
        // another answer. The standing handler stays for the rest of the test, so this case comes
        // last.
        if (c.traLoi.drop)
            khongTraLoi("POST", duongXin);
        else
            fake.queue("POST", duongXin, c.traLoi);
        testsupport::syncWait(tk->dangNhap());
        EXPECT_FALSE(tk->dangCho());
        EXPECT_EQ(tk->loi().value_or(QString()), c.loi);
        EXPECT_TRUE(moWeb.isEmpty());
        // A sign-in that links has the next tick read the account.
        const int truoc = soGoi(duongTk);
        nhip();
        // Without a token the tick sends no account request, so the difference also shows that the
        // failed sign-ins left none behind.
        EXPECT_EQ(soGoi(duongTk) - truoc, c.daGhep ? 1 : 0);
    }
}

TEST_F(TaiKhoanTest, ReadsAtOnceThenEveryTwoHundredFortyTicks) {
    ghiToken(token1);
    tao();
    ASSERT_EQ(may->token(), token1);
    // Before the first read the page's 30-second rule lets it read at once.
    EXPECT_GT(tk->docLuc().secsTo(QDateTime::currentDateTimeUtc()), 30);
    QList<int> docLuc;
    for (int giay = 1; giay <= 481; ++giay) {
        const int truoc = soGoi(duongTk);
        nhip();
        if (soGoi(duongTk) > truoc) docLuc.append(giay);
        if (giay == 100) {
            // A page read in between does not move the schedule.
            testsupport::syncWait(tk->doc());
            // docCuoi() keeps the tick of the last scheduled read. Were it moved to 100, the next
            // read would come at 340 and not at 241.
            EXPECT_EQ(tk->docCuoi(), 1);
        }
    }
    EXPECT_EQ(docLuc, QList<int>({1, 241, 481}));
    EXPECT_EQ(fake.requests("GET", duongTk).last().header("authorization"), "Bearer " + token1.toUtf8());
    ASSERT_TRUE(tk->moi());
    EXPECT_EQ(tk->moi()->ten, "Linh");
    // Three scheduled reads and the page's one: each successful read is announced, even when the
    // account has not changed.
    EXPECT_EQ(doi.size(), 4);
    EXPECT_TRUE(tk->docLuc().secsTo(QDateTime::currentDateTimeUtc()) < 60);
}

TEST_F(TaiKhoanTest, TokenWrittenByTheOlderAgentIsTakenOver) {
    tao();
    for (int i = 0; i < 5; ++i) nhip();
    EXPECT_EQ(soGoi(duongTk), 0);
    // Written after the client was built, so neither construction nor the earlier ticks could have
    // seen it. One tick both adopts the token and reads the account.
    ghiToken(token1);
    nhip();
    EXPECT_EQ(may->token(), token1);
    EXPECT_EQ(soGoi(duongTk), 1);
}

TEST_F(TaiKhoanTest, FailedReadsKeepTheSnapshot) {
    ghiToken(token1);
    tao();
    nhip();
    ASSERT_TRUE(tk->moi());
    using std::chrono::milliseconds;
    // Only the reply that never comes waits for a short deadline; the others keep the usual one,
    // so that a loaded machine never turns them into a timeout.
    const milliseconds thuong = milliseconds(15000), ngan = milliseconds(300);
    // The first case has status 200 but a body that lacks needed fields, and it is reported with
    // that status like a server error. The drop handler set by the third case remains for the
    // fourth, whose queued reply is served ahead of it.
    const struct {
        const char* ten;
        Reply traLoi;
        QString loi;
        milliseconds han;
    } ca[] = {
        {"does not decode", Reply::json(200, QJsonObject{{"ten", "x"}}), Chu::ttMayChuLoi(200), thuong},
        {"server error", Reply::raw(503, "<html>"), Chu::ttMayChuLoi(503), thuong},
        {"no reply", Reply::drops(), "Can't reach velmora: ", thuong},
        {"timed out", Reply::hangs(), "Can't reach velmora: The request timed out.", ngan},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        may->datThoiHan(c.han);
        if (c.traLoi.drop)
            khongTraLoi("GET", duongTk);
        else
            fake.queue("GET", duongTk, c.traLoi);
        testsupport::syncWait(tk->doc());
        ASSERT_TRUE(tk->loi());
        // What follows the prefix comes from the network layer and can differ between systems, so
        // it is enough that some detail is there.
        if (QString(c.ten) == "no reply") {
            EXPECT_TRUE(tk->loi()->startsWith(c.loi));
            EXPECT_GT(tk->loi()->size(), c.loi.size());
        } else {
            EXPECT_EQ(tk->loi(), c.loi);
        }
        EXPECT_EQ(tk->moi()->ten, "Linh");
        // Still the one notice of the first read: a failed read sets the error but does not call
        // back, and the old account stays readable.
        EXPECT_EQ(doi.size(), 1);
    }
    // The next good read clears the error.
    tuyenMacDinh();
    may->datThoiHan(thuong);
    testsupport::syncWait(tk->doc());
    EXPECT_FALSE(tk->loi());
}

// One count the service sent below zero is missing from the snapshot; the read itself stands.
TEST_F(TaiKhoanTest, ANegativeCountDoesNotFailTheRead) {
    ghiToken(token1);
    tao();
    nhip();
    ASSERT_TRUE(tk->moi());
    QJsonObject o = snapshot("Lan");
    o.insert("chuaDoc", -5);
    // The bad rank is dropped alone: hang itself must survive, as the check on hang->thu below
    // reads through it.
    o.insert("hang", QJsonObject{{"thu", -1}, {"tong", 10}});
    fake.queue("GET", duongTk, Reply::json(200, o));
    testsupport::syncWait(tk->doc());
    ASSERT_TRUE(tk->moi());
    EXPECT_EQ(tk->moi()->ten, "Lan");
    EXPECT_FALSE(tk->moi()->chuaDoc);
    EXPECT_FALSE(tk->moi()->hang->thu);
    EXPECT_FALSE(tk->loi());
    ASSERT_EQ(doi.size(), 2);
    EXPECT_EQ(doi.last()->ten, "Lan");
}

// The service drops the token either on an account read or on a stats report (the owner removed
// this computer on the website): either way nothing of the account stays on screen.
TEST_F(TaiKhoanTest, RejectedTokenSignsOutLocally) {
    // The lambdas capture the fixture and not the objects, because tk and may are rebuilt for each
    // case before tuChoi runs.
    const struct {
        const char* ten;
        std::function<void()> tuChoi;
        QString trangThai;
    } ca[] = {
        {"account read",
         [this] {
             fake.queue("GET", duongTk, Reply::json(401, QJsonObject{}));
             testsupport::syncWait(tk->doc());
         },
         "Not linked yet"},
        {"stats report",
         [this] {
             fake.queue("POST", "/api/thiet-bi/pc-do", Reply::json(401, QJsonObject{}));
             EXPECT_FALSE(testsupport::syncWait(may->bao(SoDo{})));
         },
         "This Mac was removed from the account — getting a new code"},
    };
    fake.reply("GET", "/anh.png", Reply::raw(200, png(), "image/png"));
    // An avatar is part of the snapshot so that the test can see the picture and its remembered
    // address cleared too.
    fake.reply("GET", duongTk, Reply::json(200, snapshot("Linh", fake.url() + "/anh.png")));
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        doi.clear();
        // The old pair goes before the new token is written, the model ahead of the client it
        // points to.
        tk.reset();
        may.reset();
        ghiToken(token1);
        tao();
        nhip();
        ASSERT_TRUE(tk->moi());
        ASSERT_FALSE(tk->anh().isNull());
        // A failed read first leaves an error in place. The sign-out must then keep exactly this
        // text, which an empty error before and after could not show.
        fake.queue("GET", duongTk, Reply::raw(500, ""));
        testsupport::syncWait(tk->doc());
        const auto loiTruoc = tk->loi();

        c.tuChoi();
        EXPECT_FALSE(may->coToken());
        EXPECT_FALSE(QFile::exists(may->fileToken()));
        EXPECT_EQ(may->trangThai(), c.trangThai);
        EXPECT_FALSE(tk->moi());
        EXPECT_TRUE(tk->anh().isNull());
        EXPECT_TRUE(tk->anhDaTai().isEmpty());
        EXPECT_EQ(tk->loi(), loiTruoc);
        // One notice for the first good read and one for the sign-out; the failed read in between
        // added none.
        ASSERT_EQ(doi.size(), 2);
        EXPECT_FALSE(doi.last());

        // Signed out: the account is not read again.
        const int doc = soGoi(duongTk);
        // More than the 240 ticks between scheduled reads, so a schedule still running would have
        // sent a request by now.
        for (int i = 0; i < 300; ++i) nhip();
        EXPECT_EQ(soGoi(duongTk), doc);
    }
}

TEST_F(TaiKhoanTest, ReplyArrivingAfterSignOutChangesNothing) {
    ghiToken(token1);
    tao();
    // Each reply is held back until the sign-out (or sign-in) it must come after is done.
    fake.queue("GET", duongTk, Reply::json(200, snapshot("Cũ")).heldBack());
    auto doc = tk->doc();
    // Waiting until the request has reached the fake makes sure the reply is really outstanding
    // when the sign-out happens. Otherwise the read might not have left yet and the test would
    // prove nothing.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !fake.requests("GET", duongTk).isEmpty(); }));
    testsupport::syncWait(tk->dangXuat());
    EXPECT_EQ(fake.requests("POST", "/api/thiet-bi/go").size(), 1);
    // This notice belongs to the sign-out. The count must still be 1 after the late reply has been
    // released.
    ASSERT_EQ(doi.size(), 1);
    fake.release();
    testsupport::syncWait(std::move(doc));
    EXPECT_FALSE(tk->moi());
    EXPECT_FALSE(tk->loi());
    EXPECT_EQ(doi.size(), 1);

    // Signed in anew meanwhile: the old token's reply is not this account's either.
    fake.queue("GET", duongTk, Reply::raw(503, "").heldBack());
    ghiToken(token2);
    may->napLaiToken();
    // The first part's request is still in the log, so the wait has to look for one more and not
    // for any.
    const qsizetype daGoi = fake.requests("GET", duongTk).size();
    auto doc2 = tk->doc();
    ASSERT_TRUE(testsupport::spinUntil([&] { return fake.requests("GET", duongTk).size() > daGoi; }));
    // A token is in place again when the reply comes. Checking merely that someone is signed in
    // would let it through; the reply has to belong to the token it was asked with.
    may->goGhep();
    ghiToken(token1);
    may->napLaiToken();
    fake.release();
    testsupport::syncWait(std::move(doc2));
    EXPECT_FALSE(tk->loi());

    // Nor does an avatar still on its way when the user signs out.
    fake.reply("GET", "/cham.png", Reply::raw(200, png(), "image/png").heldBack());
    fake.queue("GET", duongTk, Reply::json(200, snapshot("Linh", fake.url() + "/cham.png")));
    auto doc3 = tk->doc();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !fake.requests("GET", "/cham.png").isEmpty(); }));
    testsupport::syncWait(tk->dangXuat());
    fake.release();
    testsupport::syncWait(std::move(doc3));
    EXPECT_FALSE(tk->moi());
    EXPECT_TRUE(tk->anh().isNull());
    EXPECT_TRUE(tk->anhDaTai().isEmpty());
}

TEST_F(TaiKhoanTest, SignOutWithoutTokenStillTellsTheHub) {
    tao();
    testsupport::syncWait(tk->dangXuat());
    EXPECT_EQ(fake.requestCount(), 0);
    ASSERT_EQ(doi.size(), 1);
    // The callback runs even though nothing was signed in and no request left, so a listener can
    // rely on it after each sign-out.
    EXPECT_FALSE(doi[0]);
}

// Only raster pictures the program names itself (PNG, JPEG, WebP, GIF), within the size cap and
// the deadline; anything else is no picture. An SVG could read local files into the avatar.
TEST_F(TaiKhoanTest, Avatar) {
    QTemporaryDir thu;
    // A picture of its own that only the SVG below names. If the SVG were drawn with it, an image
    // would appear where the case expects none.
    const QString tepRieng = thu.filePath("rieng.png");
    {
        QFile f(tepRieng);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(anhMau(QSize(8, 8), "PNG"));
    }
    const QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"8\" height=\"8\"><image href=\"" +
        tepRieng.toUtf8() + "\" xlink:href=\"" + tepRieng.toUtf8() + "\" width=\"8\" height=\"8\"/></svg>";
    fake.reply("GET", "/a.png", Reply::raw(200, png(), "image/png"));
    fake.reply("GET", "/404.png", Reply::raw(404, "not here", "text/plain"));
    // The padding alone equals the cap, so with the PNG in front the body is just over it. The
    // picture would decode, so size is the reason it is refused.
    fake.reply("GET", "/lon.png", Reply::raw(200, png(QByteArray(TaiKhoan::anhToiDaByte, 'x')), "image/png"));
    fake.reply("GET", "/cham.png", Reply::hangs());
    // Data keeps arriving on these two, so a limit on silence would not end them; the time or the
    // size of the whole transfer has to.
    fake.reply("GET", "/nho-giot.png", Reply::streams(1, 100));
    fake.reply("GET", "/vo-tan.png", Reply::streams(64 << 10, 1));
    fake.reply("GET", "/loi-404.png", Reply::raw(404, png(), "image/png"));
    fake.reply("GET", "/a.svg", Reply::raw(200, svg, "image/svg+xml"));
    fake.reply("GET", "/a.bmp", Reply::raw(200, anhMau(QSize(7, 7), "BMP"), "image/bmp"));
    // One pixel past the longest side allowed and a single pixel high: the area is tiny, so it is
    // the side that is tested.
    fake.reply("GET", "/qua-rong.png", Reply::raw(200, anhMau(QSize(GiaiMaAnh::canhToiDa + 1, 1), "PNG"), "image/png"));
    const QByteArray webp = anhMau(QSize(4, 4), "WEBP");
    ASSERT_FALSE(webp.isEmpty()) << "Qt's WebP image plugin is missing";
    fake.reply("GET", "/a.webp", Reply::raw(200, webp, "image/webp"));
    fake.reply("GET", "/a.jpg", Reply::raw(200, anhMau(QSize(5, 5), "JPEG"), "image/jpeg"));
    // Qt reads GIF but cannot write it: the smallest GIF there is, one pixel.
    const QByteArray gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00"
        "\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
        43);
    fake.reply("GET", "/a.gif", Reply::raw(200, gif, "image/gif"));
    // The same pixel on a screen twice the widest allowed: Qt reads it onto the whole screen.
    QByteArray gifRong = gif;
    // Bytes 6 and 7 hold the screen width, low byte first: 00 20 is 0x2000. The frame's own size
    // stays one pixel, so looking at the frame alone would accept the picture.
    gifRong[6] = 0x00;
    gifRong[7] = 0x20;  // 8192 wide
    fake.reply("GET", "/rong.gif", Reply::raw(200, gifRong, "image/gif"));
    // Large pictures are kept at the size the account page draws them, 8 bits a channel.
    fake.reply("GET", "/lon-anh.png", Reply::raw(200, anhMau(QSize(1000, 600), "PNG"), "image/png"));
    // Saved with 16 bits a channel, so the depth check in the loop shows that the kept image was
    // converted and not just scaled.
    QImage anh16(600, 400, QImage::Format_RGBA64);
    anh16.fill(Qt::blue);
    QByteArray png16;
    {
        QBuffer b(&png16);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(anh16.save(&b, "PNG"));
    }
    fake.reply("GET", "/anh16.png", Reply::raw(200, png16, "image/png"));
    ghiToken(token1);
    tao();
    // Shortens the cases whose replies never finish, which would otherwise each take the usual
    // deadline.
    tk->anhToiDaMs = 500;

    // The cases run in order on one model and build on each other: a failed address is not asked
    // for again while it stays the same, and the picture from an earlier case remains when a later
    // one fails or is empty. The body decides and not the status, so a PNG sent with 404 is shown.
    const struct {
        const char* ten;
        QString anh;
        bool tai;  // a request leaves for it
        QSize co;  // the image shown afterwards; none when invalid
    } ca[] = {
        {"empty", "", false, {}},
        {"not found", fake.url() + "/404.png", true, {}},
        {"same failed address again", fake.url() + "/404.png", false, {}},
        {"too large", fake.url() + "/lon.png", true, {}},
        {"stalled", fake.url() + "/cham.png", true, {}},
        {"trickles past the deadline", fake.url() + "/nho-giot.png", true, {}},
        {"streams without end", fake.url() + "/vo-tan.png", true, {}},
        {"not a web address", "file:///etc/hostname", false, {}},
        {"SVG naming a local file", fake.url() + "/a.svg", true, {}},
        {"BMP", fake.url() + "/a.bmp", true, {}},
        {"too many pixels", fake.url() + "/qua-rong.png", true, {}},
        {"GIF screen too wide", fake.url() + "/rong.gif", true, {}},
        {"WebP image", fake.url() + "/a.webp", true, {4, 4}},
        {"JPEG image", fake.url() + "/a.jpg", true, {5, 5}},
        {"GIF image", fake.url() + "/a.gif", true, {1, 1}},
        {"large image", fake.url() + "/lon-anh.png", true, {TaiKhoan::anhCanh, TaiKhoan::anhCanh}},
        {"16-bit image", fake.url() + "/anh16.png", true, {TaiKhoan::anhCanh, TaiKhoan::anhCanh}},
        // Only the centre square is kept: the round avatar shows no more.
        {"image with an error status", fake.url() + "/loi-404.png", true, {2, 2}},
        {"a failure keeps the image", fake.url() + "/a.svg", true, {2, 2}},
        {"image", fake.url() + "/a.png", true, {2, 2}},
        {"same address", fake.url() + "/a.png", false, {2, 2}},
        {"empty keeps the image", "", false, {2, 2}},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        fake.queue("GET", duongTk, Reply::json(200, snapshot("Linh", c.anh)));
        const int truoc = fake.requestCount();
        testsupport::syncWait(tk->doc());
        // One request is the account read, the second the picture. Failed pictures count once too,
        // so an avatar is not tried again within a read.
        EXPECT_EQ(fake.requestCount() - truoc, c.tai ? 2 : 1);
        // A size left out is invalid, -1 by -1, while a null image reports 0 by 0, hence the
        // translation.
        EXPECT_EQ(tk->anh().size(), c.co.isValid() ? c.co : QSize(0, 0));
        if (!tk->anh().isNull()) {
            EXPECT_EQ(tk->anh().depth(), 32);
        }
    }
    // Every read, the stalled one included, reached the hub.
    EXPECT_EQ(doi.size(), qsizetype(std::size(ca)));
    // The avatar goes without the account's token.
    EXPECT_FALSE(fake.requests("GET", "/a.png").first().hasHeader("authorization"));
}

// A photo of 2048² kept as PNG or lossless WebP takes 6 to 12 MB: within the cap, it is shown.
TEST_F(TaiKhoanTest, AvatarOfAPhotosSizeIsFetched) {
    // The 4096 bytes left free hold the small PNG itself, which puts the whole body just below the
    // cap: the counterpart of the too large case in the Avatar test.
    fake.reply("GET", "/anh.png", Reply::raw(200, png(QByteArray(TaiKhoan::anhToiDaByte - 4096, 'x')), "image/png"));
    ghiToken(token1);
    tao();
    fake.queue("GET", duongTk, Reply::json(200, snapshot("Linh", fake.url() + "/anh.png")));
    testsupport::syncWait(tk->doc());
    EXPECT_EQ(tk->anh().size(), QSize(2, 2));
}

// The main thread held past the avatar's deadline while its reply arrives: both the reply's end and
// the deadline are due at once when the thread comes back. The host runs on a thread of its own so
// that the reply really arrives meanwhile.
TEST_F(TaiKhoanTest, AvatarSurvivesTheMainThreadHeldPastItsDeadline) {
    QThread luong;
    luong.start();
    QObject oLuong;
    // Work posted to this object runs on the second thread, where the fake has to be made and
    // destroyed.
    oLuong.moveToThread(&luong);
    FakeVelmora* xa = nullptr;
    // Incremented on the host's thread and read on the main one.
    std::atomic<int> daHoi{0};
    QMetaObject::invokeMethod(
        &oLuong,
        [&] {
            xa = new FakeVelmora;
            // The delay makes the reply arrive after the main thread has seen the request and
            // begun to hold, not before.
            xa->reply("GET", "/anh.png", Reply::raw(200, png(), "image/png").after(200));
            QObject::connect(xa, &FakeVelmora::requestReceived, xa, [&](const FakeVelmora::Request&) { ++daHoi; });
        },
        Qt::BlockingQueuedConnection);
    // The blocking call has returned, so xa is set and the host is ready. It also keeps the
    // captured locals alive while the other thread uses them.
    const QString diaChi = xa->url() + "/anh.png";
    fake.reply("GET", duongTk, Reply::json(200, snapshot("Linh", diaChi)));
    ghiToken(token1);
    tao();
    // Long enough for the request to reach the host on a loaded machine; the hold below is longer.
    tk->anhToiDaMs = 5000;

    auto xong = std::make_shared<bool>(false);
    // Everything the coroutine needs comes as a parameter and is copied into its frame. The shared
    // flag stays valid even if a failed assertion leaves the test while the read is pending.
    auto doc = [](TaiKhoan* t, std::shared_ptr<bool> x) -> QCoro::Task<void> {
        co_await t->doc();
        *x = true;
    };
    doc(tk.get(), xong);
    // The main thread's event loop has to send the request, so the hold may begin once the host
    // has it.
    ASSERT_TRUE(testsupport::spinUntil([&] { return daHoi.load() == 1; }));
    // Busy past the deadline and the wait's own second beyond it; the reply comes meanwhile.
    const QDeadlineTimer ban(tk->anhToiDaMs + 1000 + 300);
    while (!ban.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The hold lasted 5000 + 1000 + 300 = 6300 ms without handling events. Both endings are now
    // handled in this loop, in whichever order; the read has to finish, and whether the picture is
    // shown is left open.
    ASSERT_TRUE(testsupport::spinUntil([&] { return *xong; }));
    // The program goes on: a later read still works.
    testsupport::syncWait(tk->doc());
    EXPECT_TRUE(tk->moi().has_value());

    // The host's sockets belong to its thread, so it is deleted there. This has to come before
    // quit(), because a blocking call needs the other event loop still running.
    QMetaObject::invokeMethod(
        &oLuong, [&] { delete xa; }, Qt::BlockingQueuedConnection);
    luong.quit();
    // A QThread must not be destroyed while it runs, so the end of the thread is awaited.
    luong.wait();
}

TEST_F(TaiKhoanTest, ProfileVisibility) {
    tao();
    // Without a token the answer is no straight away and nothing is sent.
    EXPECT_FALSE(testsupport::syncWait(tk->datHoSoCongKhai(true)));
    EXPECT_EQ(fake.requestCount(), 0);

    ghiToken(token1);
    may->napLaiToken();
    testsupport::syncWait(tk->doc());
    ASSERT_TRUE(tk->moi() && tk->moi()->hoSo);
    const int doiTruoc = int(doi.size());

    fake.queue("POST", "/api/thiet-bi/ho-so", Reply::raw(500, ""));
    EXPECT_FALSE(testsupport::syncWait(tk->datHoSoCongKhai(true)));
    // The snapshot changes after the service agrees and not before, so a refusal leaves nothing to
    // undo.
    EXPECT_FALSE(tk->moi()->hoSo->congKhai);

    fake.queue("POST", "/api/thiet-bi/ho-so", Reply::json(200, QJsonObject{}));
    EXPECT_TRUE(testsupport::syncWait(tk->datHoSoCongKhai(true)));
    EXPECT_TRUE(tk->moi()->hoSo->congKhai);
    EXPECT_EQ(fake.requests("POST", "/api/thiet-bi/ho-so").last().json, QJsonObject({{"congKhai", true}}));
    // The change is made in the held snapshot without a new read and without a notice; the caller
    // learns of it from the returned value.
    EXPECT_EQ(doi.size(), doiTruoc);

    // Without a profile the service's yes changes nothing here.
    QJsonObject khongHoSo = snapshot("Linh");
    khongHoSo.remove("hoSo");
    fake.queue("GET", duongTk, Reply::json(200, khongHoSo));
    testsupport::syncWait(tk->doc());
    fake.queue("POST", "/api/thiet-bi/ho-so", Reply::json(200, QJsonObject{}));
    EXPECT_TRUE(testsupport::syncWait(tk->datHoSoCongKhai(false)));
    // True reports what the service said. The model does not invent a profile to hold the new
    // setting.
    EXPECT_FALSE(tk->moi()->hoSo);
}

TEST_F(TaiKhoanTest, ProfileAddressAndOpeningAddresses) {
    tao();
    // Before any account is read there is no handle, and the general account page stands in. An
    // empty handle leads to the same page further down.
    EXPECT_EQ(tk->linkHoSo(), fake.url() + "/tai-khoan");
    ghiToken(token1);
    may->napLaiToken();
    testsupport::syncWait(tk->doc());
    EXPECT_EQ(tk->linkHoSo(), fake.url() + "/brisneler/linh");
    QJsonObject khongHandle = snapshot("Linh");
    khongHandle.insert("handle", "");
    fake.queue("GET", duongTk, Reply::json(200, khongHandle));
    testsupport::syncWait(tk->doc());
    EXPECT_EQ(tk->linkHoSo(), fake.url() + "/tai-khoan");

    // "abc" is a valid relative QUrl, so being valid is not enough for an address to be opened.
    for (const char* khong : {"", "không phải địa chỉ", "abc"}) tk->moWeb(khong);
    tk->moWeb("https://velmora.test/pc");
    EXPECT_EQ(moWeb, QList<QUrl>({QUrl("https://velmora.test/pc")}));
}

TEST_F(TaiKhoanTest, AssistantQuestion) {
    tao();
    const auto chuaVao = testsupport::syncWait(tk->hoiVessa("Máy nóng không?", {}, std::nullopt));
    EXPECT_EQ(chuaVao.loi, QString("Sign in to Velmora in the app to ask Vessa."));
    EXPECT_FALSE(chuaVao.dap);
    EXPECT_EQ(fake.requestCount(), 0);

    ghiToken(token1);
    may->napLaiToken();
    const QString duong = QStringLiteral("/api/thiet-bi/hoi-vessa");
    // An answer counts whatever the status; without one the service's own error text is used, and
    // failing that a text with the status. The remaining count must be a whole JSON number: "2"
    // and 2.5 are treated as absent, while 0 is kept and differs from absent.
    const struct {
        const char* ten;
        Reply traLoi;
        std::optional<QString> dap;
        std::optional<QString> loi;
        std::optional<qint64> conLai;
    } ca[] = {
        {"answer", Reply::json(200, QJsonObject{{"dap", "Ổn"}, {"conLai", 3}}), "Ổn", std::nullopt, 3},
        {"answer whatever the status", Reply::json(500, QJsonObject{{"dap", "Ổn"}}), "Ổn", std::nullopt, std::nullopt},
        {"refused", Reply::json(429, QJsonObject{{"error", "Hết lượt"}, {"conLai", 0}}), std::nullopt, "Hết lượt", 0},
        {"neither", Reply::json(200, QJsonObject{{"conLai", "2"}}), std::nullopt, Chu::ttMayChuLoi(200), std::nullopt},
        {"fractional count", Reply::json(401, QJsonObject{{"conLai", 2.5}}), std::nullopt, Chu::ttMayChuLoi(401),
         std::nullopt},
        {"no reply", Reply::drops(), std::nullopt, "Can't reach velmora", std::nullopt},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        if (c.traLoi.drop)
            khongTraLoi("POST", duong);
        else
            fake.queue("POST", duong, c.traLoi);
        const auto kq = testsupport::syncWait(
            tk->hoiVessa("Máy nóng không?", {{"h1", "d1"}, {"h2", "d2"}}, QJsonObject{{"cpuDo", 60}}));
        EXPECT_EQ(kq.dap, c.dap);
        EXPECT_EQ(kq.loi, c.loi);
        EXPECT_EQ(kq.conLai, c.conLai);
    }
    EXPECT_TRUE(may->coToken());  // a 401 here does not sign out
    // The cases all ask the same question, so the first request stands for them; the history has
    // to keep its order.
    const auto goi = fake.requests("POST", duong).first();
    EXPECT_EQ(goi.header("authorization"), "Bearer " + token1.toUtf8());
    EXPECT_EQ(goi.json, QJsonObject({{"hoi", "Máy nóng không?"},
                                     {"lichSu", QJsonArray{QJsonObject{{"hoi", "h1"}, {"dap", "d1"}},
                                                           QJsonObject{{"hoi", "h2"}, {"dap", "d2"}}}},
                                     {"pc", QJsonObject{{"cpuDo", 60}}}}));

    tuyenMacDinh();
    fake.queue("POST", duong, Reply::json(200, QJsonObject{{"dap", "x"}}));
    testsupport::syncWait(tk->hoiVessa("Hỏi", {}, std::nullopt));
    // An empty history is still sent as an empty array, but without readings the pc key is left
    // out altogether.
    EXPECT_EQ(fake.requests("POST", duong).last().json, QJsonObject({{"hoi", "Hỏi"}, {"lichSu", QJsonArray{}}}));
}

// The snapshot's texts come in fit to show: a body of a megabyte without a space, names with a
// direction override or a line separator; what is compared or opened stays as it was sent.
TEST_F(TaiKhoanTest, SnapshotTextsAreCutAndCleanedWhereTheyComeIn) {
    // Within the reply's 4 MB: a megabyte for the body, 600 kB for each other text.
    const QString meg(1 << 20, QLatin1Char('x'));
    // Used four times below: 2.4 million characters, and with the body's 1,048,576 about 3.45
    // million, still inside the reply limit. The read must succeed for the cutting to be seen.
    const QString dai(600'000, QLatin1Char('y'));
    // Both of these are longer than the limits for displayed texts, yet must come through whole: a
    // cut id would no longer match and a cut link would lead elsewhere.
    const QString idDai = QStringLiteral("id-") + QString(5000, QLatin1Char('7'));
    const QString linkDai = QStringLiteral("/su-kien/") + QString(5000, QLatin1Char('k'));
    QJsonObject o = snapshot(QStringLiteral("Linh") + QChar(0x2028) + dai);
    o["thongBao"] = QJsonArray{
        QJsonObject{{"id", idDai}, {"noiDung", meg}, {"luc", "2025-03-04T05:06:07Z"}, {"link", linkDai}},
        QJsonObject{{"id", "2"}, {"noiDung", QStringLiteral("a") + QChar(0x2029) + QStringLiteral("b")}, {"luc", dai}}};
    o["boss"] = QJsonObject{{"ten", QStringLiteral("Ignis\u202E")},
                            {"dangMo", true},
                            {"moLuc", "2025-03-04T05:06:07Z"},
                            {"dongLuc", dai},
                            {"link", linkDai}};
    o["sapToi"] = QJsonArray{QJsonObject{{"ten", dai}, {"luc", "2025-03-04T05:06:07.250Z"}}};
    fake.reply("GET", duongTk, Reply::json(200, o));
    ghiToken(token1);
    tao();
    nhip();
    ASSERT_TRUE(tk->moi());
    const ThongTin& t = *tk->moi();
    // In a name the line separator becomes a space, which keeps it on one line.
    EXPECT_EQ(t.ten.left(5), QStringLiteral("Linh "));
    // The limits here leave room for one character beyond 200, 2000 and 64: the ellipsis that
    // marks a cut, checked on the notice body below.
    EXPECT_LE(t.ten.size(), 201);
    ASSERT_EQ(t.thongBao.size(), 2);
    EXPECT_EQ(t.thongBao[0].id, idDai);
    EXPECT_EQ(t.thongBao[0].link, linkDai);
    EXPECT_EQ(t.thongBao[0].luc, QStringLiteral("2025-03-04T05:06:07Z"));
    EXPECT_LE(t.thongBao[0].noiDung.size(), 2001);
    EXPECT_TRUE(t.thongBao[0].noiDung.endsWith(QChar(0x2026)));
    // A body may have several lines, so here the paragraph separator turns into a plain line break
    // and not a space.
    EXPECT_EQ(t.thongBao[1].noiDung, QStringLiteral("a\nb"));
    EXPECT_LE(t.thongBao[1].luc.size(), 65);
    ASSERT_TRUE(t.boss);
    // The direction override is removed with nothing in its place; kept, it would reverse the text
    // drawn after it.
    EXPECT_EQ(t.boss->ten, QStringLiteral("Ignis"));
    EXPECT_EQ(t.boss->moLuc, QStringLiteral("2025-03-04T05:06:07Z"));
    EXPECT_LE(t.boss->dongLuc.size(), 65);
    EXPECT_EQ(t.boss->link, linkDai);
    ASSERT_EQ(t.sapToi.size(), 1);
    EXPECT_LE(t.sapToi[0].ten.size(), 201);
    // A time of ordinary length passes unchanged, fractions of a second included; just the
    // oversized ones are cut.
    EXPECT_EQ(t.sapToi[0].luc, QStringLiteral("2025-03-04T05:06:07.250Z"));
}
