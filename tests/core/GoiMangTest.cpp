// The bounded network call: what counts as a whole reply, and where its caps and deadlines bite.
#include "core/GoiMang.h"
#include "platform/linux/QtSystemProxy.h"

#include "support/FakeNameResolver.h"
#include "support/FakeProxy.h"
#include "support/FakeSystemProxy.h"
#include "support/FakeVelmora.h"
#include "support/NguonNhanh.h"
#include "support/SyncWait.h"
#include "support/UnreachableUrl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

using testsupport::FakeVelmora;
using testsupport::syncWait;
using Reply = FakeVelmora::Reply;
using Loi = GoiMang::KetQua::Loi;

namespace {

// Qt's warnings while it lives.
class BatCanhBao {
public:
    BatCanhBao() {
        std::lock_guard k(khoa());
        ds().clear();
        cu_ = qInstallMessageHandler([](QtMsgType loai, const QMessageLogContext&, const QString& tin) {
            if (loai == QtDebugMsg || loai == QtInfoMsg) return;
            std::lock_guard giu(khoa());
            ds() << tin;
        });
    }
    ~BatCanhBao() { qInstallMessageHandler(cu_); }
    QStringList tin() const {
        std::lock_guard k(khoa());
        return ds();
    }

private:
    static std::mutex& khoa() {
        static std::mutex m;
        return m;
    }
    static QStringList& ds() {
        static QStringList l;
        return l;
    }
    QtMessageHandler cu_ = nullptr;
};

class GoiMangTest : public ::testing::Test {
protected:
    GoiMang::KetQua goi(const QString& duong, GoiMang::GioiHan gh = {}) {
        return syncWait(GoiMang::goi(&chu, QNetworkRequest(QUrl(fake.url() + duong)), "GET", std::nullopt, gh), 60000);
    }
    FakeVelmora fake;
    // The calls' owner; it outlives each of them.
    QObject chu;
};

}  // namespace

TEST_F(GoiMangTest, ACompressedReplyIsCappedAsItUnpacks) {
    const QByteArray json = R"({"a":")" + QByteArray(100000, 'x') + R"("})";
    fake.reply("GET", "/nen", Reply::gzip(200, json));
    const GoiMang::KetQua kq = goi("/nen");
    EXPECT_EQ(kq.loi, Loi::khong);
    EXPECT_EQ(kq.http, 200);
    EXPECT_EQ(kq.than, json);

    fake.reply("GET", "/nho", Reply::gzipBomb(2 << 20));
    EXPECT_EQ(goi("/nho").than, QByteArray(2 << 20, '\0'));
    fake.reply("GET", "/nho", Reply::deflateBomb(2 << 20));
    EXPECT_EQ(goi("/nho").than, QByteArray(2 << 20, '\0'));

    // 4 GiB of zeros in about 4 MB: stopped at the cap, long before the deadline, quietly.
    BatCanhBao canhBao;
    for (const Reply& r : {Reply::gzipBomb(qint64(4) << 30), Reply::deflateBomb(qint64(4) << 30)}) {
        fake.reply("GET", "/bom", r);
        QElapsedTimer dong;
        dong.start();
        const GoiMang::KetQua bom = goi("/bom", {std::chrono::milliseconds(15000), 4 << 20});
        EXPECT_EQ(bom.loi, Loi::quaLon);
        EXPECT_LT(dong.elapsed(), 14000);
        EXPECT_TRUE(bom.than.isEmpty());
    }
    EXPECT_EQ(canhBao.tin(), QStringList());
}

// A host whose head never ends is cut off by the head's own bounds, whatever the request's
// deadline: by its byte cap when it sends fast, by its deadline when it trickles. Nothing of the
// head is held past the cap, so the host gets to send little more than the sockets hold.
TEST_F(GoiMangTest, AHeadThatNeverEndsEndsTheRequest) {
    const GoiMang::GioiHan lau{std::chrono::milliseconds(120000), 4 << 20, std::chrono::milliseconds(0),
                               std::chrono::milliseconds(120000)};
    GoiMang::GioiHan dauNgan = lau;
    dauNgan.hanDau = std::chrono::milliseconds(500);
    const struct {
        const char* ten;
        qint64 tocDo;
        bool motDong;
        GoiMang::GioiHan gh;
        Loi loi;
        QString moTa;
    } ca[] = {
        {"header lines as fast as they go", 0, false, lau, Loi::mang, "The reply's head is larger than allowed"},
        // Past curl's own limit on a line, which it calls running out of memory.
        {"one header line without end", 0, true, lau, Loi::mang, "The reply's head is larger than allowed"},
        {"header lines at a trickle", 4096, false, dauNgan, Loi::hetGio, "Operation timed out"},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        auto nguon = testsupport::NguonNhanh::dauVoTan(c.tocDo, c.motDong);
        const GoiMang::KetQua kq =
            syncWait(GoiMang::goi(&chu, QNetworkRequest(QUrl(nguon.url() + "/x")), "GET", std::nullopt, c.gh), 130000);
        EXPECT_EQ(kq.loi, c.loi) << kq.moTa.toStdString();
        EXPECT_EQ(kq.moTa, c.moTa);
        EXPECT_FALSE(kq.http.has_value());
        ASSERT_TRUE(testsupport::spinUntil([&] { return nguon.xong(); }));
        EXPECT_TRUE(nguon.khachDaDi());
        // The sockets on both ends hold a few MB at most.
        EXPECT_LT(nguon.daGui(), c.tocDo > 0 ? GoiMang::toiDaDau / 2 : qint64(32) << 20);
    }
}

// The heads of one request share one cap, redirects included; a head just under it is whole.
TEST_F(GoiMangTest, TheHeadsOfARequestShareOneCap) {
    const auto dem = [](Reply r, qint64 byte) {
        for (qint64 i = 0; byte > 0; ++i, byte -= 4096)
            r.headers.append({"X-Dem-" + QByteArray::number(i), QByteArray(4096 - 16, 'd')});
        return r;
    };
    const qint64 cap = GoiMang::toiDaDau;
    const struct {
        const char* ten;
        qint64 moiDau;  // header bytes added to each head
        int soChuyen;   // redirects before the reply
        Loi loi;
    } ca[] = {
        {"one head under the cap", cap - 8192, 0, Loi::khong},
        {"one head past the cap", cap + 4096, 0, Loi::mang},
        {"three heads under the cap together", cap / 4, 2, Loi::khong},
        {"three heads past the cap together", cap / 2 - 4096, 2, Loi::mang},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        fake.clearRoutes();
        for (int i = 0; i < c.soChuyen; ++i)
            fake.reply("GET", "/h" + QString::number(i), dem(Reply::redirect("/h" + QString::number(i + 1)), c.moiDau));
        fake.reply("GET", "/h" + QString::number(c.soChuyen), dem(Reply::raw(200, "whole"), c.moiDau));
        const GoiMang::KetQua kq = goi("/h0");
        EXPECT_EQ(kq.loi, c.loi) << kq.moTa.toStdString();
        EXPECT_EQ(kq.than, c.loi == Loi::khong ? QByteArray("whole") : QByteArray());
    }
}

// Reading, unpacking and capping need nothing of the calling thread: a host that sends without
// end sees the request go while that thread does not run its event loop at all.
TEST_F(GoiMangTest, TheBodyIsCappedWhileTheCallingThreadIsBusy) {
    testsupport::NguonNhanh nguon;
    auto viec = GoiMang::goi(&chu, QNetworkRequest(QUrl(nguon.url() + "/x")), "GET", std::nullopt,
                             {std::chrono::milliseconds(60000), 4 << 20});
    EXPECT_TRUE(nguon.choXong(30000));
    EXPECT_TRUE(nguon.khachDaDi()) << nguon.daGui() << " bytes sent";
    EXPECT_EQ(syncWait(std::move(viec)).loi, Loi::quaLon);
}

// A download takes the bytes as the host keeps them: asked for without packing, never unpacked,
// counted raw against its cap and its stated length.
TEST_F(GoiMangTest, ADownloadIsNeverUnpacked) {
    QTemporaryDir thu;
    const QString tep = thu.filePath("q.zip");
    const QByteArray json = R"({"a":")" + QByteArray(100000, 'x') + R"("})";
    const Reply nen = Reply::gzip(200, json);
    const Reply bom = Reply::gzipBomb(qint64(256) << 20);
    const struct {
        const char* ten;
        Reply reply;
        qint64 toiDa;
        Loi loi;
        QByteArray tep;
    } ca[] = {
        {"compressed", nen, 1 << 20, Loi::khong, nen.body},
        {"a bomb under the cap as it came", bom, 1 << 20, Loi::khong, bom.body},
        {"a bomb stated larger than the cap", bom, bom.body.size() - 1, Loi::quaLon, {}},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        fake.reply("GET", "/q.zip", c.reply);
        fake.clearRequests();
        const GoiMang::KetQua kq = syncWait(GoiMang::taiVe(&chu, QNetworkRequest(QUrl(fake.url() + "/q.zip")), tep,
                                                           {std::chrono::milliseconds(30000), c.toiDa}),
                                            60000);
        EXPECT_EQ(kq.loi, c.loi);
        QFile f(tep);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == c.tep);
        ASSERT_EQ(fake.requestCount(), 1);
        EXPECT_EQ(fake.requests().first().header("Accept-Encoding"), "identity");
    }
}

// Redirects go where the request's policy lets them, as browsers take them; the rest is told in
// Qt's terms.
TEST_F(GoiMangTest, RedirectsAndFailures) {
    fake.reply("GET", "/b", Reply::raw(200, "b"));
    fake.reply("POST", "/c", Reply::raw(200, "c"));
    fake.reply("GET", "/a", Reply::redirect("/b"));
    fake.reply("POST", "/p303", Reply::redirect("/b", 303));
    fake.reply("POST", "/p307", Reply::redirect("/c", 307));
    fake.reply("GET", "/vong", Reply::redirect("/vong"));
    fake.reply("GET", "/xa", Reply::redirect("https://127.0.0.1:1/b"));
    fake.reply("HEAD", "/dau", Reply::raw(200, QByteArray(8 << 20, 'x')));
    fake.reply("GET", "/rong", Reply::raw(204, {}));
    fake.reply("GET", "/roi", Reply::drops());
    auto khuc = testsupport::NguonNhanh::traLoi(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n20\r\nhalf");
    const auto yc = [&](const QString& duong, int chinhSach = -1) {
        QNetworkRequest r(QUrl(duong.startsWith("http") ? duong : fake.url() + duong));
        if (chinhSach >= 0) r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, chinhSach);
        r.setMaximumRedirectsAllowed(5);
        return r;
    };
    const struct {
        const char* ten;
        QNetworkRequest r;
        QByteArray phuong;
        std::optional<QByteArray> than;
        Loi loi;
        std::optional<int> http;
        QByteArray thanRa;
        QNetworkReply::NetworkError ma;
    } ca[] = {
        {"followed", yc("/a"), "GET", {}, Loi::khong, 200, "b", QNetworkReply::NoError},
        {"a 303 after a POST is a GET", yc("/p303"), "POST", "x", Loi::khong, 200, "b", QNetworkReply::NoError},
        {"a 307 keeps the POST", yc("/p307"), "POST", "x", Loi::khong, 200, "c", QNetworkReply::NoError},
        {"manual: the redirect is the reply",
         yc("/a", QNetworkRequest::ManualRedirectPolicy),
         "GET",
         {},
         Loi::khong,
         302,
         {},
         QNetworkReply::NoError},
        {"same origin only",
         yc("/xa", QNetworkRequest::SameOriginRedirectPolicy),
         "GET",
         {},
         Loi::khong,
         302,
         {},
         QNetworkReply::NoError},
        {"without end", yc("/vong"), "GET", {}, Loi::mang, {}, {}, QNetworkReply::TooManyRedirectsError},
        {"HEAD: no body, whatever length it states",
         yc("/dau"),
         "HEAD",
         {},
         Loi::khong,
         200,
         {},
         QNetworkReply::NoError},
        {"no content", yc("/rong"), "GET", {}, Loi::khong, 204, {}, QNetworkReply::NoError},
        {"dropped", yc("/roi"), "GET", {}, Loi::mang, {}, {}, QNetworkReply::RemoteHostClosedError},
        {"chunked, closed half way",
         yc(khuc.url() + "/x"),
         "GET",
         {},
         Loi::mang,
         {},
         {},
         QNetworkReply::RemoteHostClosedError},
        {"refused",
         yc(testsupport::unreachableUrl),
         "GET",
         {},
         Loi::mang,
         {},
         {},
         QNetworkReply::ConnectionRefusedError},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        const GoiMang::KetQua kq = syncWait(GoiMang::goi(&chu, c.r, c.phuong, c.than, {}), 60000);
        EXPECT_EQ(kq.loi, c.loi) << kq.moTa.toStdString();
        EXPECT_EQ(kq.http, c.http);
        EXPECT_EQ(kq.than, c.thanRa);
        EXPECT_EQ(kq.maLoi, c.ma);
        if (!kq.duoc()) {
            EXPECT_FALSE(kq.moTa.isEmpty());
        }
    }
    EXPECT_EQ(fake.requests("POST", "/c").value(0).body, "x");
    EXPECT_TRUE(fake.requests("POST", "/b").isEmpty());
}

// The owner's going ends the request at once, as failed.
TEST_F(GoiMangTest, TheOwnerGoingEndsTheRequest) {
    fake.reply("GET", "/treo", Reply::hangs());
    auto* chu = new QObject;
    auto viec = GoiMang::goi(chu, QNetworkRequest(QUrl(fake.url() + "/treo")), "GET", std::nullopt,
                             {std::chrono::milliseconds(120000)});
    ASSERT_TRUE(fake.waitForRequests(1));
    delete chu;
    const GoiMang::KetQua kq = syncWait(std::move(viec), 60000);
    EXPECT_EQ(kq.loi, Loi::mang);
    EXPECT_EQ(kq.maLoi, QNetworkReply::OperationCanceledError);
}

TEST_F(GoiMangTest, ABodyCutOffIsNoReply) {
    const QByteArray json = R"({"a":")" + QByteArray(100000, 'x') + R"("})";
    const struct {
        const char* ten;
        Reply reply;
    } ca[] = {
        {"plain, closed half way", Reply::cutShort(200, json, true)},
        {"compressed, closed half way",
         [&] {
             Reply r = Reply::gzip(200, json);
             r.cutBodyAt = r.body.size() / 2;
             r.drop = true;
             return r;
         }()},
        // Without a length the close is where the body ends; only the packed stream tells.
        {"compressed without a length, closed half way",
         [&] {
             Reply r = Reply::gzip(200, json);
             r.cutBodyAt = r.body.size() / 2;
             r.drop = true;
             r.noLength = true;
             return r;
         }()},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        fake.reply("GET", "/cut", c.reply);
        const GoiMang::KetQua kq = goi("/cut");
        EXPECT_EQ(kq.loi, Loi::mang) << kq.maLoi << " " << kq.moTa.toStdString();
        EXPECT_FALSE(kq.http.has_value());
        EXPECT_TRUE(kq.than.isEmpty());
    }
}

// A reply packed in a way the request did not offer cannot be read as meant: not a whole reply.
TEST_F(GoiMangTest, AnEncodingNotOfferedIsACorruptBody) {
    const QByteArray json = R"({"a":1})";
    const QByteArray nen = Reply::gzip(200, json).body;
    const struct {
        const char* ten;
        QList<QByteArray> maHoa;  // one header line each
        QByteArray than;
        Loi loi;
    } ca[] = {
        {"br", {"br"}, json, Loi::mang},
        {"zstd", {"zstd"}, json, Loi::mang},
        {"an unknown one", {"x-quorvel"}, json, Loi::mang},
        {"gzip twice in one line", {"gzip, gzip"}, nen, Loi::mang},
        {"gzip on two lines", {"gzip", "gzip"}, nen, Loi::mang},
        {"identity", {"identity"}, json, Loi::khong},
        {"gzip", {"GZIP"}, nen, Loi::khong},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        Reply r = Reply::raw(200, c.than, "application/json");
        for (const QByteArray& m : c.maHoa) r.headers.append({"Content-Encoding", m});
        fake.reply("GET", "/ma", r);
        const GoiMang::KetQua kq = goi("/ma");
        EXPECT_EQ(kq.loi, c.loi) << kq.moTa.toStdString();
        EXPECT_EQ(kq.than, c.loi == Loi::khong ? json : QByteArray());
        if (c.loi != Loi::khong) {
            EXPECT_EQ(kq.maLoi, QNetworkReply::ProtocolFailure);
        }
    }
}

// Credentials stay with the origin they were given to when a redirect leaves it; every request
// names a User-Agent.
TEST_F(GoiMangTest, WhatTheHeadersCarryAndWhere) {
    FakeVelmora khac;
    khac.reply("GET", "/den", Reply::raw(200, "den"));
    fake.reply("GET", "/den", Reply::raw(200, "den"));
    fake.reply("GET", "/xa", Reply::redirect(khac.url() + "/den"));
    fake.reply("GET", "/gan", Reply::redirect("/den"));
    const QList<QByteArray> rieng = {"Authorization", "Cookie", "Proxy-Authorization"};
    for (const QString& duong : {QStringLiteral("/xa"), QStringLiteral("/gan")}) {
        SCOPED_TRACE(duong.toStdString());
        fake.clearRequests();
        khac.clearRequests();
        QNetworkRequest r(QUrl(fake.url() + duong));
        for (const QByteArray& ten : rieng) r.setRawHeader(ten, "bi-mat");
        r.setRawHeader("X-Khac", "giu");
        const GoiMang::KetQua kq = syncWait(GoiMang::goi(&chu, r, "GET", std::nullopt, {}), 60000);
        EXPECT_EQ(kq.than, "den");
        const bool xa = duong == u"/xa";
        const FakeVelmora::Request den = (xa ? khac : fake).requests("GET", "/den").value(0);
        for (const QByteArray& ten : rieng) EXPECT_EQ(den.hasHeader(ten), !xa) << ten.constData();
        EXPECT_EQ(den.header("X-Khac"), "giu");
        EXPECT_EQ(den.header("User-Agent"), "Mozilla/5.0");
    }
    QNetworkRequest rieng2(QUrl(fake.url() + "/den"));
    rieng2.setRawHeader("User-Agent", "Quorvel-mac/2.0.2");
    fake.clearRequests();
    syncWait(GoiMang::goi(&chu, rieng2, "GET", std::nullopt, {}), 60000);
    EXPECT_EQ(fake.requests("GET", "/den").value(0).header("User-Agent"), "Quorvel-mac/2.0.2");
}

namespace {

// The proxy variables of this test process while it lives, none outside them.
class MoiTruongProxy {
public:
    explicit MoiTruongProxy(const QList<QPair<const char*, QByteArray>>& dat) {
        for (const char* ten : tatCa) qunsetenv(ten);
        for (const auto& [ten, giaTri] : dat) qputenv(ten, giaTri);
    }
    ~MoiTruongProxy() {
        for (const char* ten : tatCa) qunsetenv(ten);
    }

private:
    static constexpr const char* tatCa[] = {"http_proxy",  "https_proxy", "no_proxy",  "HTTP_PROXY",
                                            "HTTPS_PROXY", "NO_PROXY",    "all_proxy", "ALL_PROXY"};
};

}  // namespace

// Each hop goes through the system's proxy for its address: a request in absolute form for http,
// a tunnel for https whose CONNECT carries none of the request's own headers, straight where
// no_proxy says so. Only the proxy's name is looked up; the proxy finds the host's.
TEST_F(GoiMangTest, TheSystemsProxyCarriesEachHop) {
    fake.reply("GET", "/qua", Reply::raw(200, "qua"));
    testsupport::FakeProxy proxy;
    testsupport::FakeProxy proxyKhoa("ai@day:mat:khau");
    auto traTen = std::make_shared<testsupport::FakeNameResolver>();
    traTen->table["gan.test"] = {"127.0.0.1"};
    traTen->table["proxy.test"] = {"127.0.0.1"};
    GoiMang::datTraTen(traTen);
    GoiMang::datTraProxy(std::make_shared<QtSystemProxy>());
    const QByteArray cong = QByteArray::number(fake.port());
    const QByteArray dong = QByteArray::number(QUrl(testsupport::unreachableUrl).port());
    const QByteArray voiTen = "http://proxy.test:" + QByteArray::number(proxy.port());
    const QByteArray coKhoa = "http://ai%40day:mat%3Akhau@127.0.0.1:" + QByteArray::number(proxyKhoa.port());
    const struct {
        const char* ten;
        QList<QPair<const char*, QByteArray>> moiTruong;
        QByteArray url;
        testsupport::FakeProxy* qua;  // none: straight to the host
        QByteArray dong;              // the proxy's first line
        std::optional<int> http;
    } ca[] = {
        {"http through http_proxy",
         {{"http_proxy", voiTen}},
         "http://xa.test:" + cong + "/qua",
         &proxy,
         "GET http://xa.test:" + cong + "/qua HTTP/1.1",
         200},
        {"with the credentials it names",
         {{"http_proxy", coKhoa}},
         "http://xa.test:" + cong + "/qua",
         &proxyKhoa,
         "GET http://xa.test:" + cong + "/qua HTTP/1.1",
         200},
        // To a port where nothing listens: the proxy answers the CONNECT with 502.
        {"https through https_proxy, tunnelled",
         {{"https_proxy", voiTen}},
         "https://xa.test:" + dong + "/qua",
         &proxy,
         "CONNECT xa.test:" + dong + " HTTP/1.1",
         std::nullopt},
        {"a host no_proxy names goes straight",
         {{"http_proxy", voiTen}, {"no_proxy", "gan.test"}},
         "http://gan.test:" + cong + "/qua",
         nullptr,
         {},
         200},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        const MoiTruongProxy moiTruong(c.moiTruong);
        const int truoc = c.qua ? int(c.qua->requests().size()) : 0;
        const int proxyTruoc = int(proxy.requests().size());
        QNetworkRequest r(QUrl::fromEncoded(c.url));
        r.setRawHeader("Authorization", "Bearer bi-mat");
        const GoiMang::KetQua kq = syncWait(GoiMang::goi(&chu, r, "GET", std::nullopt, {}), 60000);
        EXPECT_EQ(kq.http, c.http) << kq.moTa.toStdString();
        if (!c.qua) {
            EXPECT_EQ(proxy.requests().size(), proxyTruoc);
            EXPECT_EQ(kq.than, "qua");
            continue;
        }
        const QList<testsupport::FakeProxy::Request> ds = c.qua->requests();
        ASSERT_EQ(ds.size(), truoc + 1);
        const testsupport::FakeProxy::Request& yc = ds.last();
        EXPECT_EQ(yc.line, c.dong);
        const bool tunnel = yc.line.startsWith("CONNECT");
        EXPECT_EQ(yc.headers.contains("authorization"), !tunnel);
        EXPECT_EQ(yc.headers.contains("proxy-authorization"), c.qua == &proxyKhoa);
    }
    GoiMang::datTraProxy(nullptr);
    GoiMang::datTraTen(nullptr);
}

// The system's proxy is looked up within the request's deadline: a lookup that never answers (the
// system's own, fetching a proxy script from a host that never answers, among them) costs the
// request its deadline, not a moment more.
TEST_F(GoiMangTest, TheSystemsProxyIsLookedUpWithinTheDeadline) {
    fake.reply("GET", "/qua", Reply::raw(200, "qua"));
    std::optional<FakeVelmora> imLang(std::in_place);
    imLang->reply("GET", "/proxy.pac", Reply::hangs());
    const MoiTruongProxy moiTruong({{"http_proxy", "pac+" + imLang->url().toUtf8() + "/proxy.pac"}});
    auto gia = std::make_shared<testsupport::FakeSystemProxy>();
    gia->hungHosts = {QStringLiteral("127.0.0.1")};
    const auto heThong = std::make_shared<QtSystemProxy>();
    const struct {
        const char* ten;
        std::shared_ptr<SystemProxy> traProxy;
    } ca[] = {
        {"a lookup that never answers", gia},
        {"the system's, fetching a proxy script from a host that never answers", heThong},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        GoiMang::datTraProxy(c.traProxy);
        QElapsedTimer dong;
        dong.start();
        const GoiMang::KetQua kq = goi("/qua", GoiMang::GioiHan{std::chrono::milliseconds(1500)});
        EXPECT_EQ(kq.loi, Loi::hetGio) << kq.moTa.toStdString();
        EXPECT_EQ(kq.maLoi, QNetworkReply::TimeoutError);
        // The deadline, with room for a loaded machine; the system's lookup never ends by itself.
        EXPECT_LT(dong.elapsed(), 8000);
        EXPECT_TRUE(c.traProxy->busy());
    }
    GoiMang::datTraProxy(nullptr);
    // The host of the script lets go: the system's lookup ends, and with it its thread.
    imLang.reset();
    EXPECT_TRUE(testsupport::spinUntil([&] { return !heThong->busy(); }));
}

// One cookie store for the program's requests, in memory: a cookie goes back to the host that set
// it, to no other.
TEST_F(GoiMangTest, ACookieGoesBackToItsHostAlone) {
    FakeVelmora khac;
    Reply dat = Reply::raw(200, "dat");
    dat.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("phien=mot-hai; Path=/")));
    fake.reply("GET", "/dat", dat);
    fake.reply("GET", "/xem", Reply::raw(200, "xem"));
    khac.reply("GET", "/xem", Reply::raw(200, "xem"));
    auto traTen = std::make_shared<testsupport::FakeNameResolver>();
    traTen->table["mot.test"] = {"127.0.0.1"};
    traTen->table["hai.test"] = {"127.0.0.1"};
    GoiMang::datTraTen(traTen);
    const auto toi = [&](const FakeVelmora& f, const char* may, const char* duong) {
        const QUrl url(QStringLiteral("http://") + may + ':' + QString::number(f.port()) + duong);
        return syncWait(GoiMang::goi(&chu, QNetworkRequest(url), "GET", std::nullopt, {}), 60000).than;
    };
    EXPECT_EQ(toi(fake, "mot.test", "/dat"), "dat");
    EXPECT_EQ(toi(fake, "mot.test", "/xem"), "xem");
    EXPECT_EQ(toi(khac, "hai.test", "/xem"), "xem");
    EXPECT_EQ(fake.requests("GET", "/xem").value(0).header("Cookie"), "phien=mot-hai");
    EXPECT_FALSE(khac.requests("GET", "/xem").value(0).hasHeader("Cookie"));
    GoiMang::datTraTen(nullptr);
}

// Host names are looked up by the program's resolver, whose addresses the request connects to; a
// resolver that never answers costs a request its deadline, not a moment more.
TEST_F(GoiMangTest, HostNamesAreLookedUpWithinTheDeadline) {
    fake.reply("GET", "/ten", Reply::raw(200, "found"));
    auto traTen = std::make_shared<testsupport::FakeNameResolver>();
    traTen->table["velmora.test"] = {"127.0.0.1"};
    traTen->table["hai.test"] = {"::1", "127.0.0.1"};
    GoiMang::datTraTen(traTen);
    const GoiMang::GioiHan ngan{std::chrono::milliseconds(1500)};
    const struct {
        const char* ten;
        QString may;
        bool treo;
        Loi loi;
        QNetworkReply::NetworkError ma;
    } ca[] = {
        {"a name it knows", "velmora.test", false, Loi::khong, QNetworkReply::NoError},
        {"an IPv6 address before an IPv4 one", "hai.test", false, Loi::khong, QNetworkReply::NoError},
        {"a name it does not know", "khong.test", false, Loi::mang, QNetworkReply::HostNotFoundError},
        {"a resolver that never answers", "velmora.test", true, Loi::hetGio, QNetworkReply::TimeoutError},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        traTen->hung = c.treo;
        const int hoi = traTen->asked;
        QElapsedTimer dong;
        dong.start();
        const QUrl url(QStringLiteral("http://") + c.may + ':' + QString::number(fake.port()) + "/ten");
        const GoiMang::KetQua kq = syncWait(GoiMang::goi(&chu, QNetworkRequest(url), "GET", std::nullopt, ngan), 60000);
        EXPECT_EQ(kq.loi, c.loi) << kq.moTa.toStdString();
        EXPECT_EQ(kq.maLoi, c.ma);
        EXPECT_EQ(kq.than, c.loi == Loi::khong ? QByteArray("found") : QByteArray());
        EXPECT_EQ(traTen->asked, hoi + 1);
        // The deadline, with room for a loaded machine; the system's resolver took 10 to 30 s.
        EXPECT_LT(dong.elapsed(), 8000);
    }
    GoiMang::datTraTen(nullptr);
}

namespace {

// One process's quit: requests stuck on a host that never answers, on a name never found and on a
// proxy lookup that never ends are ended and their threads joined at once; the exit that follows
// is a clean one, unless the proxy lookup left behind would hold it.
[[noreturn]] void thoatKhiDangGoi() {
    FakeVelmora fake;
    fake.reply("GET", "/treo", Reply::hangs());
    auto traTen = std::make_shared<testsupport::FakeNameResolver>();
    traTen->hung = true;
    GoiMang::datTraTen(traTen);
    auto traProxy = std::make_shared<testsupport::FakeSystemProxy>();
    traProxy->hungHosts = {QStringLiteral("proxy-treo.test")};
    GoiMang::datTraProxy(traProxy);
    QObject chu;
    const GoiMang::GioiHan lau{std::chrono::milliseconds(120000), 1 << 20, std::chrono::milliseconds(0),
                               std::chrono::milliseconds(120000)};
    auto imLang = GoiMang::goi(&chu, QNetworkRequest(QUrl(fake.url() + "/treo")), "GET", std::nullopt, lau);
    auto khongTen = GoiMang::goi(&chu, QNetworkRequest(QUrl("http://velmora.test/treo")), "GET", std::nullopt, lau);
    auto khongProxy =
        GoiMang::goi(&chu, QNetworkRequest(QUrl("http://proxy-treo.test/treo")), "GET", std::nullopt, lau);
    if (!fake.waitForRequests(1) || !testsupport::spinUntil([&] { return traTen->asked == 1 && traProxy->asked == 3; }))
        std::exit(2);
    QElapsedTimer dong;
    dong.start();
    if (GoiMang::dungHet()) std::exit(6);
    if (dong.elapsed() > 5000) std::exit(3);
    for (auto* viec : {&imLang, &khongTen, &khongProxy})
        if (syncWait(std::move(*viec), 10000).maLoi != QNetworkReply::OperationCanceledError) std::exit(4);
    // A request made after the quit ends at once, without a thread.
    auto sau = GoiMang::goi(&chu, QNetworkRequest(QUrl(fake.url() + "/treo")), "GET", std::nullopt, lau);
    if (syncWait(std::move(sau), 10000).maLoi != QNetworkReply::OperationCanceledError) std::exit(5);
    std::exit(0);
}

}  // namespace

// In a process of its own, since a quit is for good.
TEST(GoiMangThoat, AQuitEndsEveryRequestAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(thoatKhiDangGoi(), ::testing::ExitedWithCode(0), "");
}
