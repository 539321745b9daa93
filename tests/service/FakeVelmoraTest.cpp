// The fake service itself: what other tests rely on beyond JSON replies.
#include "support/FakeVelmora.h"
#include "support/SyncWait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <memory>

using testsupport::FakeVelmora;
using Reply = FakeVelmora::Reply;

namespace {

// Plain copies of a reply's parts, so they stay valid after `fetch` has deleted the reply itself.
struct Got {
    int status = 0;
    QByteArray body;
    QByteArray location;
};

// Sends a request without a body and spins until the reply is finished. The status stays 0 when no
// HTTP answer came, since the missing attribute converts to 0.
Got fetch(QNetworkAccessManager& nam, const QNetworkRequest& req, const QByteArray& verb = "GET") {
    std::unique_ptr<QNetworkReply> r(nam.sendCustomRequest(req, verb));
    testsupport::spinUntil([&] { return r->isFinished(); });
    return {r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll(), r->rawHeader("Location")};
}

TEST(FakeVelmoraTest, ServesBytesQueriesHandlersAndRedirects) {
    FakeVelmora fake;
    QNetworkAccessManager nam;
    const QString u = fake.url();
    ASSERT_TRUE(u.startsWith("http://127.0.0.1:"));

    QByteArray archive(3 * 1024 * 1024, Qt::Uninitialized);
    // `fillRange` counts 32-bit words, not bytes: 3,145,728 / 4 = 786,432. The size must stay a
    // multiple of 4, or the last bytes would be left uninitialized. The fixed seed gives the same
    // archive on each run.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(archive.data()), archive.size() / 4);
    fake.reply("GET", "/bang/q.zip", Reply::raw(200, archive));
    // A path registered with a query answers that query, the bare path the others: `?v=2` gets
    // "exact", `?v=3` gets "any".
    fake.reply("GET", "/x?v=2", Reply::raw(200, "exact"));
    fake.reply("GET", "/x", Reply::raw(200, "any"));
    fake.handle("POST", "/echo", [](const FakeVelmora::Request& r) { return Reply::raw(201, r.body); });
    fake.reply("GET", "/moved", Reply::redirect(u + "/bang/q.zip", 301));

    EXPECT_EQ(fetch(nam, QNetworkRequest(QUrl(u + "/bang/q.zip"))).body, archive);
    // HEAD is answered from the reply registered for GET, with its status but no body.
    Got head = fetch(nam, QNetworkRequest(QUrl(u + "/bang/q.zip")), "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(fetch(nam, QNetworkRequest(QUrl(u + "/x?v=2"))).body, "exact");
    EXPECT_EQ(fetch(nam, QNetworkRequest(QUrl(u + "/x?v=3"))).body, "any");
    EXPECT_EQ(fetch(nam, QNetworkRequest(QUrl(u + "/nothing"))).status, 404);

    QNetworkRequest manual(QUrl(u + "/moved"));
    // Without this the manager follows the redirect, as the last fetch of `/moved` does, and the
    // 301 and its Location would not be seen.
    manual.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const Got moved = fetch(nam, manual);
    EXPECT_EQ(moved.status, 301);
    EXPECT_EQ(moved.location, (u + "/bang/q.zip").toUtf8());
    EXPECT_EQ(fetch(nam, QNetworkRequest(QUrl(u + "/moved"))).body, archive);

    QNetworkRequest echo(QUrl(u + "/echo?a=b"));
    echo.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> post(nam.post(echo, QByteArray("{\"k\":1}")));
    testsupport::spinUntil([&] { return post->isFinished(); });
    EXPECT_EQ(post->readAll(), "{\"k\":1}");
    // `value(0)` gives an empty request when none was recorded, so the checks below fail instead
    // of reading out of range.
    const FakeVelmora::Request rec = fake.requests("POST", "/echo").value(0);
    EXPECT_EQ(rec.query, "a=b");
    EXPECT_TRUE(rec.jsonObject);
    EXPECT_EQ(rec.json.value("k").toInt(), 1);
}

TEST(FakeVelmoraTest, QueuedRepliesComeFirstAndTheEnvironmentIsRestored) {
    {
        // Lives in a block of its own, so that its destructor has run before the variable is
        // checked.
        FakeVelmora fake;
        fake.useAsService();
        EXPECT_EQ(qEnvironmentVariable("BRISNEL_TEVRIK_URL"), fake.url());
        QNetworkAccessManager nam;
        // Registered before the queued replies, yet served only once both are used up.
        fake.reply("GET", "/a", Reply::raw(200, "standing"));
        fake.queue("GET", "/a", Reply::raw(200, "first"));
        fake.queue("GET", "/a", Reply::raw(200, "second").after(50));
        const QUrl a(fake.url() + "/a");
        EXPECT_EQ(fetch(nam, QNetworkRequest(a)).body, "first");
        EXPECT_EQ(fetch(nam, QNetworkRequest(a)).body, "second");
        EXPECT_EQ(fetch(nam, QNetworkRequest(a)).body, "standing");
    }
    // Unset means restored only where the variable was not set before the test began.
    EXPECT_FALSE(qEnvironmentVariableIsSet("BRISNEL_TEVRIK_URL"));
}

}  // namespace
