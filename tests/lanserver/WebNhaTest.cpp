#include "lanserver/BanSao.h"
#include "lanserver/WebNha.h"

#include "core/Chu.h"
#include "support/SyncWait.h"
#include "support/TakenPort.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QCoro/QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <mutex>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

int moKetNoi(quint16 cong) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dc{};
    dc.sin_family = AF_INET;
    dc.sin_port = htons(cong);
    dc.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Long enough for a loaded machine to build a large reply; every server here closes sooner.
    timeval han{40, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &han, sizeof han);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&dc), sizeof dc) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends the pieces with a pause between them, then reads until the server closes.
// `dongGui` ends the sending side once all is sent, as some simple clients do.
// Blocking, so it runs off the main thread (see hoi()).
// `khoaGui`, when given, is held from connecting until all is sent.
QByteArray hoiTho(quint16 cong, std::vector<QByteArray> manh, std::chrono::milliseconds nghi, bool dongGui = false,
                  std::mutex* khoaGui = nullptr) {
    std::unique_lock<std::mutex> giu;
    if (khoaGui) giu = std::unique_lock(*khoaGui);
    const int fd = moKetNoi(cong);
    if (fd < 0) return "connect failed";
    for (size_t i = 0; i < manh.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(nghi);
        if (::send(fd, manh[i].constData(), size_t(manh[i].size()), MSG_NOSIGNAL) < 0) break;
    }
    if (dongGui) ::shutdown(fd, SHUT_WR);
    if (giu.owns_lock()) giu.unlock();
    QByteArray du;
    char dem[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, dem, sizeof dem, 0);
        if (n <= 0) break;
        du.append(dem, n);
    }
    ::close(fd);
    return du;
}

// The main thread keeps its event loop turning meanwhile, since music commands run there.
QByteArray hoi(quint16 cong, std::vector<QByteArray> manh, std::chrono::milliseconds nghi = 30ms, bool dongGui = false,
               std::mutex* khoaGui = nullptr) {
    auto ketQua = std::async(std::launch::async, hoiTho, cong, std::move(manh), nghi, dongGui, khoaGui);
    testsupport::spinUntil([&] { return ketQua.wait_for(0s) == std::future_status::ready; }, 60000);
    return ketQua.get();
}

QCoro::Task<bool> traNgay(bool ketQua) {
    co_return ketQua;
}

QCoro::Task<bool> choKetQua(QFuture<bool> ketQua, int* daXong) {
    const bool ok = co_await ketQua;
    ++*daXong;
    co_return ok;
}

struct Dap {
    QByteArray dongTrangThai;
    QList<QByteArray> dau;  // header lines, in order
    QByteArray than;
    QByteArray tenDau(qsizetype i) const { return dau.value(i).split(':').value(0); }
    QByteArray giaTriDau(const QByteArray& ten) const {
        for (const QByteArray& d : dau)
            if (d.startsWith(ten + ": ")) return d.mid(ten.size() + 2);
        return {};
    }
    QJsonObject json() const { return QJsonDocument::fromJson(than).object(); }
};

Dap tach(const QByteArray& tho) {
    Dap d;
    const qsizetype het = tho.indexOf("\r\n\r\n");
    if (het < 0) return d;
    QList<QByteArray> dong = tho.left(het).split('\n');
    for (QByteArray& x : dong) x = x.trimmed();
    d.dongTrangThai = dong.value(0);
    d.dau = dong.mid(1);
    d.than = tho.mid(het + 4);
    return d;
}

SoDo docMau(double cpu) {
    SoDo d;
    d.cpuTen = QStringLiteral("Ryzen 7");
    d.gpuTen = QStringLiteral("Radeon");
    d.cpuDo = cpu;
    d.cpuTai = cpu;
    d.ram = 12.5;
    d.ramTong = 32;
    d.luc = QStringLiteral("2026-12-16T12:00:00Z");
    return d;
}

class WebNhaTest : public ::testing::Test {
protected:
    BanSao<SoDo> soDo;
    BanSao<QJsonObject> game;
    BanSao<QJsonObject> nhac;
    std::atomic<bool> goiGame{false};
    QStringList lenhDaGoi;
    bool lenhTraLoi = true;
    bool lenhTrenLuongChinh = true;
    // When set, runs inside the music command before it returns (on the main thread).
    std::function<void()> trongLenh;
    // When set, a command ends with this future's result, whenever that comes.
    std::optional<QFuture<bool>> lenhCho;
    int lenhXong = 0;
    std::unique_ptr<WebNha> web;

    WebNha::NguonDuLieu nguon() {
        WebNha::NguonDuLieu n;
        n.laySoDo = [this] { return soDo.lay(); };
        n.layGame = [this] {
            goiGame = true;
            return game.lay();
        };
        n.layNhac = [this] { return nhac.lay(); };
        n.lenh = [this](const QString& viec) {
            lenhTrenLuongChinh = lenhTrenLuongChinh && QThread::currentThread() == qApp->thread();
            lenhDaGoi << viec;
            if (trongLenh) trongLenh();
            if (lenhCho) return choKetQua(*lenhCho, &lenhXong);
            return traNgay(lenhTraLoi);
        };
        return n;
    }

    void batDau(int hanMs = 5000, int toiDa = 64, int imMs = 200, int soLuong = 2) {
        WebNha::CauHinh ch;
        ch.soLuong = soLuong;
        ch.diaChi = QHostAddress::LocalHost;
        ch.cong = 0;
        ch.hanMs = hanMs;
        ch.toiDaKetNoi = toiDa;
        ch.imMs = imMs;
        web = std::make_unique<WebNha>(QStringLiteral("Máy Lan"), QStringLiteral("2.0.2"), nguon(), ch);
        web->bat();
        ASSERT_FALSE(web->loi().has_value()) << web->loi()->toStdString();
        ASSERT_NE(web->cong(), 0);
    }

    QByteArray hoiDon(const QByteArray& yeuCau) { return hoi(web->cong(), {yeuCau}); }
};

QByteArray lenhPost(const QByteArray& than, const QByteArray& themDau = {}) {
    return "POST /lenh HTTP/1.1\r\nHost: mac\r\n" + themDau +
           "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(than.size()) + "\r\n\r\n" + than;
}

TEST_F(WebNhaTest, BeforeTheFirstReadingAnswers503WithoutAskingForGameOrMusic) {
    batDau();
    const Dap d = tach(hoiDon("GET /do HTTP/1.1\r\nHost: mac\r\n\r\n"));
    EXPECT_EQ(d.dongTrangThai, "HTTP/1.1 503 ERR");
    EXPECT_EQ(d.than, QStringLiteral("{\"error\":\"chưa đọc được cảm biến\"}").toUtf8());
    EXPECT_EQ(d.giaTriDau("Content-Length"), "46");
    EXPECT_FALSE(goiGame);
}

TEST_F(WebNhaTest, ReadingReplyCarriesTheReadingAndTheMachine) {
    batDau();
    soDo.dat(docMau(55.5));
    game.dat(QJsonObject{{"ten", "Hades"}, {"exe", "Hades.exe"}, {"batDau", "2026-12-16T11:00:00Z"}});
    const Dap d = tach(hoiDon("GET /do HTTP/1.1\r\nHost: mac\r\n\r\n"));
    EXPECT_EQ(d.dongTrangThai, "HTTP/1.1 200 OK");
    const QList<QByteArray> tenDau = {d.tenDau(0), d.tenDau(1), d.tenDau(2), d.tenDau(3)};
    EXPECT_EQ(tenDau, (QList<QByteArray>{"Content-Type", "Content-Length", "Cache-Control", "Connection"}));
    EXPECT_EQ(d.dau.size(), 4);
    EXPECT_EQ(d.giaTriDau("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(d.giaTriDau("Content-Length").toLongLong(), d.than.size());
    EXPECT_EQ(d.giaTriDau("Cache-Control"), "no-store");
    EXPECT_EQ(d.giaTriDau("Connection"), "close");
    EXPECT_EQ(d.than, QJsonDocument(d.json()).toJson(QJsonDocument::Compact)) << "compact JSON";

    QJsonObject mongDoi = docMau(55.5).json();
    mongDoi.insert("ten", QStringLiteral("Máy Lan"));
    mongDoi.insert("phienBan", "2.0.2");
    mongDoi.insert("he", "mac");
    mongDoi.insert("game", QJsonObject{{"ten", "Hades"}, {"exe", "Hades.exe"}, {"batDau", "2026-12-16T11:00:00Z"}});
    mongDoi.insert("nhac", QJsonValue::Null);
    EXPECT_EQ(d.json(), mongDoi);
    EXPECT_TRUE(d.json().value("vramTong").isNull());

    // A value published later is what the next request gets.
    soDo.dat(docMau(61));
    game.xoa();
    nhac.dat(QJsonObject{{"ten", "Song"}, {"caSi", "Band"}, {"dangPhat", true}});
    const QJsonObject sau = tach(hoiDon("GET /do HTTP/1.1\r\n\r\n")).json();
    EXPECT_EQ(sau.value("cpuDo").toDouble(), 61);
    EXPECT_TRUE(sau.value("game").isNull());
    EXPECT_EQ(sau.value("nhac").toObject().value("caSi").toString(), "Band");
}

TEST_F(WebNhaTest, RequestLineChoosesTheReply) {
    batDau();
    soDo.dat(docMau(40));
    const struct {
        QByteArray yeuCau;
        QByteArray trangThai;
    } cacCa[] = {
        {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /do HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /dong HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"\r\nGET /do HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /x HTTP/1.1\r\n\r\n", "HTTP/1.1 404 ERR"},
        {"get /do HTTP/1.1\r\n\r\n", "HTTP/1.1 404 ERR"},
        {"GET /\r\n\r\n", "HTTP/1.1 404 ERR"},
        {"DELETE /do HTTP/1.1\r\n\r\n", "HTTP/1.1 404 ERR"},
    };
    for (const auto& c : cacCa) {
        const Dap d = tach(hoiDon(c.yeuCau));
        EXPECT_EQ(d.dongTrangThai, c.trangThai) << c.yeuCau.toStdString();
        if (c.trangThai.contains("404")) {
            EXPECT_EQ(d.than, "{\"error\":\"not found\"}");
            EXPECT_EQ(d.giaTriDau("Content-Length"), "21");
        }
    }
}

TEST_F(WebNhaTest, MusicCommandsRunOnTheMainThread) {
    batDau();
    const struct {
        QByteArray yeuCau;
        bool traLoi;  // what the player says
        QByteArray trangThai;
        QStringList goi;
    } cacCa[] = {
        {lenhPost("{\"nhac\":\"next\"}"), true, "HTTP/1.1 200 OK", {"next"}},
        {lenhPost("{\"nhac\":\"prev\"}"), false, "HTTP/1.1 400 ERR", {"prev"}},
        {lenhPost("{\"nhac\":1}"), true, "HTTP/1.1 400 ERR", {}},
        {lenhPost("[\"next\"]"), true, "HTTP/1.1 400 ERR", {}},
        {lenhPost("not json"), true, "HTTP/1.1 400 ERR", {}},
        {"POST /lenh HTTP/1.1\r\n\r\n", true, "HTTP/1.1 400 ERR", {}},
        // A web page's request always names its origin; the display's never does.
        {lenhPost("{\"nhac\":\"next\"}", "Origin: http://192.168.1.9\r\n"), true, "HTTP/1.1 400 ERR", {}},
        {lenhPost("{\"nhac\":\"next\"}", "origin: null\r\n"), true, "HTTP/1.1 400 ERR", {}},
    };
    for (const auto& c : cacCa) {
        lenhDaGoi.clear();
        lenhTraLoi = c.traLoi;
        const Dap d = tach(hoiDon(c.yeuCau));
        EXPECT_EQ(d.dongTrangThai, c.trangThai) << c.yeuCau.toStdString();
        EXPECT_EQ(d.than, c.trangThai.contains("200") ? "{\"ok\":true}" : "{\"ok\":false}");
        EXPECT_EQ(lenhDaGoi, c.goi) << c.yeuCau.toStdString();
    }
    EXPECT_TRUE(lenhTrenLuongChinh);
}

// A command that takes its time holds no thread: it is answered when it ends, and a server
// that has gone by then drops the answer.
TEST_F(WebNhaTest, ACommandIsAnsweredWhenItEnds) {
    QPromise<bool> hua;
    hua.start();
    lenhCho = hua.future();
    batDau();
    const auto gui = [&] {
        return std::async(std::launch::async, hoiTho, web->cong(),
                          std::vector<QByteArray>{lenhPost("{\"nhac\":\"next\"}")}, 0ms, false, nullptr);
    };
    auto tra = gui();
    ASSERT_TRUE(testsupport::spinUntil([&] { return lenhDaGoi.size() == 1; }));
    soDo.dat(docMau(40));
    EXPECT_EQ(tach(hoiDon("GET /do HTTP/1.1\r\n\r\n")).dongTrangThai, "HTTP/1.1 200 OK");
    EXPECT_EQ(tra.wait_for(0s), std::future_status::timeout);
    hua.addResult(true);
    hua.finish();
    ASSERT_TRUE(testsupport::spinUntil([&] { return tra.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(tach(tra.get()).dongTrangThai, "HTTP/1.1 200 OK");

    QPromise<bool> muon;
    muon.start();
    lenhCho = muon.future();
    auto tra2 = gui();
    ASSERT_TRUE(testsupport::spinUntil([&] { return lenhDaGoi.size() == 2; }));
    web.reset();
    EXPECT_EQ(tra2.get(), QByteArray());
    muon.addResult(true);
    muon.finish();
    ASSERT_TRUE(testsupport::spinUntil([&] { return lenhXong == 2; }));
}

TEST_F(WebNhaTest, RequestSplitAcrossWritesIsReadWhole) {
    batDau();
    const QByteArray yeuCau = lenhPost("{\"nhac\":\"playpause\"}");
    const qsizetype giua = yeuCau.indexOf("\r\n\r\n") + 4;
    // Split inside a header line, at the blank line, and inside the body.
    const Dap d =
        tach(hoi(web->cong(), {yeuCau.left(20), yeuCau.mid(20, giua - 20), yeuCau.mid(giua, 5), yeuCau.mid(giua + 5)}));
    EXPECT_EQ(d.dongTrangThai, "HTTP/1.1 200 OK");
    EXPECT_EQ(lenhDaGoi, QStringList{"playpause"});
}

TEST_F(WebNhaTest, BadOrOversizedRequestsAreClosedWithoutAReply) {
    batDau();
    soDo.dat(docMau(40));
    const QByteArray to(70000, 'a');
    const QByteArray cacCa[] = {
        "GET /do HTTP/1.1\r\nX-Pad: " + to + "\r\n\r\n",
        "POST /lenh HTTP/1.1\r\nContent-Length: 70000\r\n\r\n{\"nhac\":\"next\"}",
        "POST /lenh HTTP/1.1\r\nContent-Length: 5x\r\n\r\n{}",
        "POST /lenh HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
        "GET /do HTTP/1.1\r\nX: \xff\xfe\r\n\r\n",
    };
    for (const QByteArray& yeuCau : cacCa) EXPECT_EQ(hoiDon(yeuCau), QByteArray()) << yeuCau.left(60).toStdString();
    EXPECT_TRUE(lenhDaGoi.isEmpty());
    // The server still serves afterwards.
    EXPECT_EQ(tach(hoiDon("GET /do HTTP/1.1\r\n\r\n")).dongTrangThai, "HTTP/1.1 200 OK");
}

// The display may send its request in one packet without the blank line that ends the headers,
// or end its sending side right after the request: it is answered all the same.
TEST_F(WebNhaTest, OnePacketRequestsAreAnswered) {
    batDau();
    soDo.dat(docMau(40));
    const struct {
        QByteArray yeuCau;
        bool dongGui;
        QByteArray trangThai;
    } cacCa[] = {
        {"GET /do HTTP/1.1\r\nHost: mac\r\n", false, "HTTP/1.1 200 OK"},
        {"GET /do HTTP/1.1\r\n", false, "HTTP/1.1 200 OK"},
        {"GET /do", false, "HTTP/1.1 200 OK"},
        {"\r\nGET / HTTP/1.0", false, "HTTP/1.1 200 OK"},
        {"GET /x HTTP/1.1\r\n", false, "HTTP/1.1 404 ERR"},
        {"GET /\r\n", false, "HTTP/1.1 404 ERR"},
        // Headers never ended, so no body came.
        {"POST /lenh HTTP/1.1\r\nContent-Length: 15\r\n", false, "HTTP/1.1 400 ERR"},
        {"GET /do HTTP/1.1\r\nHost: mac\r\n\r\n", true, "HTTP/1.1 200 OK"},
        {lenhPost("{\"nhac\":\"next\"}"), true, "HTTP/1.1 200 OK"},
    };
    for (const auto& c : cacCa) {
        lenhDaGoi.clear();
        EXPECT_EQ(tach(hoi(web->cong(), {c.yeuCau}, 0ms, c.dongGui)).dongTrangThai, c.trangThai)
            << c.yeuCau.toStdString();
        EXPECT_EQ(lenhDaGoi,
                  c.trangThai.contains("200") && c.yeuCau.startsWith("POST") ? QStringList{"next"} : QStringList{})
            << c.yeuCau.toStdString();
    }
}

// A client that ends its sending side has sent its whole request: it is answered at once,
// without waiting for the quiet time (made long here).
TEST_F(WebNhaTest, EndOfStreamServesWhatCame) {
    batDau(60000, 64, 60000);
    soDo.dat(docMau(40));
    const struct {
        QByteArray yeuCau;
        QByteArray trangThai;  // empty: closed without a reply
    } cacCa[] = {
        {"GET /do\r\n", "HTTP/1.1 200 OK"},
        {"GET /do HTTP/1.1\r\nHost: mac\r\n", "HTTP/1.1 200 OK"},
        {"GET /do", "HTTP/1.1 200 OK"},
        {"GET /x HTTP/1.1\r\n", "HTTP/1.1 404 ERR"},
        // The body announced never came whole.
        {"POST /lenh HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"nhac\"", "HTTP/1.1 400 ERR"},
        {"", ""},
        {"GET /do HTTP/1.1\r\nX: \xff\r\n", ""},
    };
    for (const auto& c : cacCa) {
        const QByteArray tho = hoi(web->cong(), {c.yeuCau}, 0ms, true);
        EXPECT_EQ(tach(tho).dongTrangThai, c.trangThai) << c.yeuCau.toStdString();
        if (c.trangThai.isEmpty()) {
            EXPECT_EQ(tho, QByteArray()) << c.yeuCau.toStdString();
        }
    }
    EXPECT_TRUE(lenhDaGoi.isEmpty());
}

// A reply larger than the socket takes at once goes out whole.
TEST_F(WebNhaTest, LargeReplyIsSentWhole) {
    batDau(60000);  // slow builds take a while over the building of the reply
    soDo.dat(docMau(40));
    const QString dai(8 * 1024 * 1024, QLatin1Char('x'));
    nhac.dat(QJsonObject{{"ten", dai}});
    const Dap d = tach(hoiDon("GET /do HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(d.dongTrangThai, "HTTP/1.1 200 OK");
    EXPECT_EQ(d.giaTriDau("Content-Length").toLongLong(), d.than.size());
    EXPECT_EQ(d.json().value("nhac").toObject().value("ten").toString().size(), dai.size());
}

TEST_F(WebNhaTest, SlowClientIsDroppedAfterTheTimeLimit) {
    batDau(300);
    const auto tu = std::chrono::steady_clock::now();
    // The announced body never comes in full.
    EXPECT_EQ(hoiDon("POST /lenh HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"nhac\""), QByteArray());
    EXPECT_LT(std::chrono::steady_clock::now() - tu, 5s);
    EXPECT_TRUE(lenhDaGoi.isEmpty());
}

// Whether the server has closed the connection without a reply: waits (up to the socket's
// time limit) for the end of the stream.
bool daDong(int fd) {
    char c;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    return n == 0 || (n < 0 && errno != EAGAIN);
}

// Nothing has come on the connection and it is still open.
bool conMo(int fd) {
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
    return n < 0 && errno == EAGAIN;
}

// The time limit is far off here, so only a dropped connection can make room.
TEST_F(WebNhaTest, FullHouseDropsTheConnectionWaitingLongestForItsRequest) {
    batDau(60000, 2, 200);
    const int im = moKetNoi(web->cong());  // says nothing
    const int cham = moKetNoi(web->cong());
    ASSERT_GE(im, 0);
    ASSERT_GE(cham, 0);
    // Headers ended, body still to come.
    const QByteArray nua = "POST /lenh HTTP/1.1\r\nContent-Length: 40\r\n\r\n{";
    ASSERT_EQ(::send(cham, nua.constData(), size_t(nua.size()), MSG_NOSIGNAL), nua.size());

    EXPECT_EQ(tach(hoiDon("GET /do HTTP/1.1\r\n\r\n")).dongTrangThai, "HTTP/1.1 503 ERR");
    EXPECT_TRUE(daDong(im)) << "the oldest connection made room";
    EXPECT_TRUE(conMo(cham));

    // The house is full again; now the unfinished request is the oldest.
    const int im2 = moKetNoi(web->cong());
    ASSERT_GE(im2, 0);
    EXPECT_EQ(tach(hoiDon("GET /do HTTP/1.1\r\n\r\n")).dongTrangThai, "HTTP/1.1 503 ERR");
    EXPECT_TRUE(daDong(cham));
    EXPECT_TRUE(conMo(im2));
    EXPECT_TRUE(lenhDaGoi.isEmpty());
    for (const int fd : {im, cham, im2}) ::close(fd);
}

// A connection whose request has come whole is answered, not dropped: a newer one waits for it.
TEST_F(WebNhaTest, ConnectionBeingAnsweredKeepsItsPlace) {
    batDau(60000, 1);
    std::mutex khoa;
    std::condition_variable doi;
    bool dangLam = false;
    bool choPhep = false;
    trongLenh = [&] {
        std::unique_lock k(khoa);
        dangLam = true;
        doi.notify_all();
        doi.wait_for(k, 10s, [&] { return choPhep; });
    };
    struct KetQua {
        QByteArray lenh;
        bool moiDaDoi = false;
        QByteArray moi;
    };
    const quint16 cong = web->cong();
    // The main thread runs the command, so the clients are driven from here.
    auto kichBan = std::async(std::launch::async, [&] {
        KetQua kq;
        auto lenh = std::async(std::launch::async, hoiTho, cong,
                               std::vector<QByteArray>{lenhPost("{\"nhac\":\"next\"}")}, 0ms, false, nullptr);
        {
            std::unique_lock k(khoa);
            doi.wait_for(k, 10s, [&] { return dangLam; });
        }
        auto moi = std::async(std::launch::async, hoiTho, cong, std::vector<QByteArray>{"GET /do HTTP/1.1\r\n\r\n"},
                              0ms, false, nullptr);
        kq.moiDaDoi = moi.wait_for(300ms) != std::future_status::ready;
        {
            const std::lock_guard k(khoa);
            choPhep = true;
            doi.notify_all();
        }
        kq.lenh = lenh.get();
        kq.moi = moi.get();
        return kq;
    });
    ASSERT_TRUE(testsupport::spinUntil([&] { return kichBan.wait_for(0s) == std::future_status::ready; }, 20000));
    const KetQua kq = kichBan.get();
    EXPECT_EQ(tach(kq.lenh).dongTrangThai, "HTTP/1.1 200 OK");
    EXPECT_TRUE(kq.moiDaDoi) << "the newer connection was served while the only place was taken";
    EXPECT_EQ(tach(kq.moi).dongTrangThai, "HTTP/1.1 503 ERR");
}

// Many clients that send their request a byte at a time, never finishing it and coming back
// when dropped, hold every place; the display's requests are answered all the same.
TEST_F(WebNhaTest, TricklingClientsDoNotKeepTheDisplayOut) {
    batDau(60000, 8);
    soDo.dat(docMau(40));
    constexpr int soCham = 24;
    std::atomic<bool> dung{false};
    std::atomic<int> daMo{0};
    std::atomic<int> biDong{0};
    std::mutex moiVao;  // held while clients connect or send
    std::thread cham([&, cong = web->cong()] {
        const QByteArray dong = "GET /do HTTP/1.1\r\nX-Pad: " + QByteArray(4000, 'a');
        std::vector<int> fd(soCham, -1);
        std::vector<qsizetype> da(soCham, 0);
        // A bound on the rounds, so the clients stop by themselves.
        for (int vong = 0; vong < 600 && !dung; ++vong) {
            std::unique_lock k(moiVao);
            for (int i = 0; i < soCham; ++i) {
                char c;
                if (fd[size_t(i)] >= 0 && ::recv(fd[size_t(i)], &c, 1, MSG_DONTWAIT) == 0) {
                    ::close(fd[size_t(i)]);
                    fd[size_t(i)] = -1;
                    ++biDong;
                }
                if (fd[size_t(i)] < 0) {
                    fd[size_t(i)] = moKetNoi(cong);
                    da[size_t(i)] = 0;
                    if (vong == 0) ++daMo;
                }
                if (fd[size_t(i)] >= 0 && da[size_t(i)] < dong.size() &&
                    ::send(fd[size_t(i)], dong.constData() + da[size_t(i)], 1, MSG_NOSIGNAL) == 1)
                    ++da[size_t(i)];
            }
            k.unlock();
            // Well under the quiet time after which a request without its blank line is taken as whole.
            std::this_thread::sleep_for(40ms);
        }
        for (const int f : fd)
            if (f >= 0) ::close(f);
    });
    ASSERT_TRUE(testsupport::spinUntil([&] { return daMo.load() == soCham; }, 10000));
    // Each probe's request is in before any trickling client comes back: on a loaded machine the
    // probe's thread may stop between connecting and sending, and a crowd of newcomers would
    // rightly make the connection that has sent nothing give up its place.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tach(hoi(web->cong(), {"GET /do HTTP/1.1\r\nHost: mac\r\n\r\n"}, 30ms, false, &moiVao)).dongTrangThai,
                  "HTTP/1.1 200 OK")
            << i;
    // They were dropped to make room, not served.
    EXPECT_TRUE(testsupport::spinUntil([&] { return biDong.load() > 0; }, 10000));
    dung = true;
    cham.join();
}

// A flood of connections that say nothing, far beyond the places and the waiting line: the
// display's request is answered, and every silent connection is closed in the end.
TEST_F(WebNhaTest, SilentFloodDoesNotKeepTheDisplayOut) {
    batDau(300, 4);
    sockaddr_in dc{};
    dc.sin_family = AF_INET;
    dc.sin_port = htons(web->cong());
    dc.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> im;
    for (int i = 0; i < 400; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&dc), sizeof dc);
        im.push_back(fd);
    }
    EXPECT_EQ(tach(hoiDon("GET /do HTTP/1.1\r\n\r\n")).dongTrangThai, "HTTP/1.1 503 ERR");
    const auto daDongHet = [&] {
        for (int& fd : im) {
            char c;
            if (fd >= 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) == 0) {
                ::close(fd);
                fd = -1;
            }
        }
        return std::all_of(im.begin(), im.end(), [](int fd) { return fd < 0; });
    };
    EXPECT_TRUE(testsupport::spinUntil(daDongHet, 30000));
    for (const int fd : im)
        if (fd >= 0) ::close(fd);
    EXPECT_FALSE(web->loi().has_value());
}

// Takes every descriptor the process may open (under a limit of at most 2048, which bounds the
// filling) but one, which the next client gets: the server then has none left to accept it with.
// Gives them back, and the limit, when it goes.
struct ConMotMoTa {
    rlimit cu{};
    std::vector<int> day;
    bool duoc = false;

    ConMotMoTa() {
        if (::getrlimit(RLIMIT_NOFILE, &cu) != 0) return;
        rlimit it = cu;
        it.rlim_cur = std::min<rlim_t>(cu.rlim_cur, 2048);
        if (::setrlimit(RLIMIT_NOFILE, &it) != 0) return;
        for (int f; (f = ::open("/dev/null", O_RDONLY)) >= 0;) day.push_back(f);
        duoc = errno == EMFILE && !day.empty();
        if (!duoc) return;
        ::close(day.back());
        day.pop_back();
    }
    ConMotMoTa(const ConMotMoTa&) = delete;
    ConMotMoTa& operator=(const ConMotMoTa&) = delete;
    ~ConMotMoTa() {
        for (const int f : day) ::close(f);
        ::setrlimit(RLIMIT_NOFILE, &cu);
    }
};

// Running out of descriptors is a moment of overload, not a broken listener: the connection
// that could not be accepted is served once descriptors are free again, and no error shows.
TEST_F(WebNhaTest, RunningOutOfDescriptorsDoesNotStopTheListener) {
    batDau();
    auto day = std::make_optional<ConMotMoTa>();
    ASSERT_TRUE(day->duoc);
    const int khach = moKetNoi(web->cong());
    const QByteArray yeuCau = "GET /do HTTP/1.1\r\n\r\n";
    const bool guiDuoc =
        khach >= 0 && ::send(khach, yeuCau.constData(), size_t(yeuCau.size()), MSG_NOSIGNAL) == yeuCau.size();
    // Time for the listener to try, and fail, to accept.
    const bool coLoi = testsupport::spinUntil([&] { return web->loi().has_value(); }, 1000);
    day.reset();
    ASSERT_TRUE(guiDuoc);
    EXPECT_FALSE(coLoi);

    QByteArray du;
    char dem[4096];
    for (ssize_t n; (n = ::recv(khach, dem, sizeof dem, 0)) > 0;) du.append(dem, n);
    ::close(khach);
    EXPECT_EQ(tach(du).dongTrangThai, "HTTP/1.1 503 ERR");
    EXPECT_FALSE(web->loi().has_value());
}

// With no descriptor left to accept with, the connection that has waited longest for its request
// makes room, as in a full house: the newcomer is served while descriptors are still short.
TEST_F(WebNhaTest, OutOfDescriptorsTheConnectionWaitingLongestForItsRequestMakesRoom) {
    // One thread takes the connections in, so they wait in the order they came.
    batDau(60000, 64, 200, 1);
    const int cu = moKetNoi(web->cong());  // says nothing
    const int moi = moKetNoi(web->cong());
    ASSERT_GE(cu, 0);
    ASSERT_GE(moi, 0);
    // Answered only once both silent ones have been taken in.
    ASSERT_EQ(tach(hoiDon("GET /do HTTP/1.1\r\n\r\n")).dongTrangThai, "HTTP/1.1 503 ERR");

    auto day = std::make_optional<ConMotMoTa>();
    ASSERT_TRUE(day->duoc);
    const int khach = moKetNoi(web->cong());
    timeval han{20, 0};
    if (khach >= 0) ::setsockopt(khach, SOL_SOCKET, SO_RCVTIMEO, &han, sizeof han);
    const QByteArray yeuCau = "GET /do HTTP/1.1\r\n\r\n";
    const bool guiDuoc =
        khach >= 0 && ::send(khach, yeuCau.constData(), size_t(yeuCau.size()), MSG_NOSIGNAL) == yeuCau.size();
    QByteArray du;
    char dem[4096];
    for (ssize_t n; guiDuoc && (n = ::recv(khach, dem, sizeof dem, 0)) > 0;) du.append(dem, n);
    day.reset();
    ASSERT_TRUE(guiDuoc);
    EXPECT_EQ(tach(du).dongTrangThai, "HTTP/1.1 503 ERR");
    EXPECT_TRUE(daDong(cu)) << "the oldest silent connection made room";
    EXPECT_TRUE(conMo(moi));
    EXPECT_FALSE(web->loi().has_value());
    for (const int fd : {khach, cu, moi}) ::close(fd);
}

TEST_F(WebNhaTest, ConcurrentReadersSeeWholeReadings) {
    batDau();
    soDo.dat(docMau(0));
    std::atomic<bool> dung{false};
    std::atomic<int> hong{0};
    std::vector<std::thread> khach;
    for (int k = 0; k < 4; ++k)
        khach.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                const QJsonObject o = tach(hoiTho(web->cong(), {"GET /do HTTP/1.1\r\n\r\n"}, 0ms)).json();
                if (o.value("cpuDo") != o.value("cpuTai") || o.value("cpuDo").isUndefined()) ++hong;
            }
        });
    std::thread dang([&] {
        for (int i = 1; !dung; ++i) soDo.dat(docMau(i));
    });
    for (std::thread& t : khach) t.join();
    dung = true;
    dang.join();
    EXPECT_EQ(hong, 0);
}

TEST_F(WebNhaTest, PortInUseIsReportedAndRetried) {
    testsupport::TakenPort chiem;
    const quint16 cong = chiem.port();
    ASSERT_NE(cong, 0);
    WebNha::CauHinh ch;
    ch.diaChi = QHostAddress::LocalHost;
    ch.cong = cong;
    WebNha w(QStringLiteral("Mac"), QStringLiteral("2.0.2"), nguon(), ch);
    w.bat();
    ASSERT_TRUE(w.loi().has_value());
    EXPECT_TRUE(w.loi()->startsWith(Chu::congLoi(cong) + QStringLiteral(": "))) << w.loi()->toStdString();
    EXPECT_EQ(w.cong(), 0);

    w.thuLai();  // still taken
    EXPECT_TRUE(w.loi().has_value());

    chiem.release();
    w.thuLai();
    EXPECT_FALSE(w.loi().has_value());
    EXPECT_EQ(w.cong(), cong);
    w.thuLai();  // a healthy listener is left alone
    EXPECT_EQ(w.cong(), cong);
    EXPECT_EQ(tach(hoi(cong, {"GET /do HTTP/1.1\r\n\r\n"})).dongTrangThai, "HTTP/1.1 503 ERR");
}

TEST(WebNhaDiaChi, OnlyHomeNetworkPeersAreServed) {
    const struct {
        const char* diaChi;
        bool duoc;
    } cacCa[] = {
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"10.0.0.1", true},
        {"10.255.255.255", true},
        {"172.16.0.1", true},
        {"172.31.255.254", true},
        {"172.15.255.255", false},
        {"172.32.0.1", false},
        {"192.168.1.20", true},
        {"192.169.0.1", false},
        {"169.254.10.1", true},
        {"169.253.0.1", false},
        {"8.8.8.8", false},
        {"100.64.0.1", false},
        {"0.0.0.0", false},
        {"::1", true},
        {"::", false},
        {"::2", false},
        {"fe80::1", true},
        {"febf::1", true},
        {"fec0::1", false},
        {"fc00::1", true},
        {"fd12:3456::1", true},
        {"fe00::1", false},
        {"2001:db8::1", false},
        {"::ffff:192.168.0.5", true},
        {"::ffff:127.0.0.1", true},
        {"::ffff:8.8.8.8", false},
        {"::ffff:172.32.0.1", false},
        {"64:ff9b::c0a8:0105", false},
    };
    for (const auto& c : cacCa)
        EXPECT_EQ(WebNha::diaChiNha(QHostAddress(QString::fromLatin1(c.diaChi))), c.duoc) << c.diaChi;
    EXPECT_FALSE(WebNha::diaChiNha(QHostAddress()));
}

}  // namespace
