// The hub's one-second tick: what each tick does, in which order, and what a busy tick loses.
#include "KhayGia.h"

#include "core/Chu.h"
#include "core/ViecCham.h"
#include "core/ViecDo.h"
#include "lanserver/WebNha.h"
#include "service/MayChu.h"
#include "support/TakenPort.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

using namespace khaythu;
using testsupport::spinUntil;
using testsupport::syncWait;

namespace {

RunningApp dota(qint32 pid) {
    RunningApp a;
    a.pid = pid;
    a.bundleId = QStringLiteral("com.valvesoftware.dota2");
    a.bundlePath = QStringLiteral("/games/dota2/dota2");
    a.localizedName = QStringLiteral("Dota 2");
    return a;
}

}  // namespace

// The schedule seen through the fake service and the doubles: readings on even ticks, the first
// report on the first tick with a reading, then every `baoGiay` ticks or at once on a game change;
// the permission test every 30 ticks, the update check on tick 30 only (before tick 21600).
TEST_F(KhayThu, TickScheduleWithToken) {
    ghiToken(tokenMau);
    fake.reply("POST", QStringLiteral("/api/thiet-bi/pc-do"), Reply::json(200, QJsonObject{{"baoMoiGiay", 60}}));
    nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Blue", "Yung Kai", true});
    tao();

    EXPECT_EQ(khay->property("giay").toLongLong(), 1);
    EXPECT_FALSE(khay->soDo());
    EXPECT_FALSE(khay->duLieuBang().d);
    EXPECT_EQ(soBao(), 0);
    // Tick 1's account step reads the account, and the start-up task reads it once more.
    const auto docTaiKhoan = [&] { return fake.requests("GET", QStringLiteral("/api/thiet-bi/tai-khoan")).size(); };
    ASSERT_TRUE(spinUntil([&] { return docTaiKhoan() >= 2; }));
    EXPECT_EQ(khay->giay(), 1);

    chayDen(2);
    ASSERT_TRUE(khay->soDo());
    EXPECT_EQ(khay->duLieuBang().d, khay->soDo());
    EXPECT_EQ(khay->lichSu().size(), 1);
    ASSERT_EQ(soBao(), 1);
    const auto bao = fake.requests("POST", QStringLiteral("/api/thiet-bi/pc-do")).first();
    EXPECT_EQ(bao.header("authorization"), "Bearer " + tokenMau.toUtf8());
    EXPECT_EQ(bao.json.value("do").toObject(), KichBanDo::docMau().json());
    EXPECT_FALSE(bao.json.contains("game"));
    EXPECT_FALSE(bao.json.contains("canhBao"));

    chayDen(3);
    EXPECT_EQ(khay->lichSu().size(), 1);  // odd ticks take no reading

    chayDen(5);
    EXPECT_EQ(khay->nhacDong(), Chu::nhacDangPhat(QStringLiteral("Blue"), QStringLiteral("Yung Kai")));
    EXPECT_EQ(khay->duLieuBang().nhacTen, QStringLiteral("Blue"));
    EXPECT_FALSE(khay->webLoi());

    chayDen(29);
    EXPECT_EQ(dich->kiemQuyenLan, 0);
    EXPECT_TRUE(fake.requests("GET", QStringLiteral("/api/quorvel-mac")).isEmpty());
    chayDen(30);
    EXPECT_EQ(dich->kiemQuyenLan, 1);
    EXPECT_TRUE(spinUntil([&] { return !fake.requests("GET", QStringLiteral("/api/quorvel-mac")).isEmpty(); }));

    chayDen(61);
    EXPECT_EQ(soBao(), 1);
    EXPECT_EQ(dich->kiemQuyenLan, 2);
    chayDen(62);
    EXPECT_EQ(soBao(), 2);  // 60 ticks after the first

    // A game that starts between polls makes the next fifth tick report, whatever the interval.
    ungDung->apps.append(dota(4242));
    ungDung->front = 4242;
    chayDen(64);
    EXPECT_EQ(soBao(), 2);
    chayDen(65);
    EXPECT_EQ(khay->gameTen(), QStringLiteral("Dota 2"));
    ASSERT_EQ(soBao(), 3);
    const auto baoGame = fake.requests("POST", QStringLiteral("/api/thiet-bi/pc-do")).last();
    EXPECT_EQ(baoGame.json.value("game").toObject().value("ten").toString(), QStringLiteral("Dota 2"));
    EXPECT_EQ(khay->giayBaoCuoi(), 65);
    EXPECT_EQ(fake.requests("GET", QStringLiteral("/api/quorvel-mac")).size(), 1);
    EXPECT_EQ(docTaiKhoan(), 2);  // the next scheduled read is 240 ticks after tick 1
}

TEST_F(KhayThu, WithoutTokenNothingIsReportedAndAPausedTrackKeepsOnlyItsArtist) {
    nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Blue", "Yung Kai", false});
    tao();
    chayDen(10);
    EXPECT_EQ(soBao(), 0);
    EXPECT_TRUE(fake.requests("GET", QStringLiteral("/api/thiet-bi/tai-khoan")).isEmpty());
    EXPECT_FALSE(khay->nhacDong());
    EXPECT_FALSE(khay->duLieuBang().nhacTen);
    EXPECT_EQ(khay->duLieuBang().nhacCaSi, QStringLiteral("Yung Kai"));
}

// A player that stops answering holds workers, not the hub: the tick goes on on the hub's own
// timer, the poll that waits is not started a second time, and the display's music command waits
// for the player alone. Once the player answers, the command is answered and its track shows,
// title and artist as they are.
TEST_F(KhayThu, APlayerThatDoesNotAnswerDoesNotStallTheTick) {
    nhipMs = 20;
    nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Blue", "Yung Kai", true});
    tao();
    ASSERT_TRUE(spinUntil([&] { return khay->nhacDong().has_value(); }));
    nhac->gate.dong();
    {
        const std::lock_guard k(nhac->mutex);
        nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Intro | Live", "AC|DC", true});
    }
    dongHo += std::chrono::seconds(5);  // the next fifth tick polls again
    ASSERT_TRUE(spinUntil([&] { return nhac->gate.dangCho == 1; }));

    QTcpSocket lenh;
    QByteArray tra;
    QObject::connect(&lenh, &QTcpSocket::connected,
                     [&] { lenh.write("POST /lenh HTTP/1.1\r\n\r\n{\"nhac\":\"next\"}"); });
    QObject::connect(&lenh, &QTcpSocket::readyRead, [&] { tra += lenh.readAll(); });
    lenh.connectToHost(QHostAddress::LocalHost, khay->web()->cong());
    ASSERT_TRUE(spinUntil([&] { return nhac->gate.dangCho == 2; }));

    // Past the next fifth tick.
    const qint64 tu = khay->giay();
    ASSERT_TRUE(spinUntil([&] { return khay->giay() >= tu + 6; }));
    EXPECT_EQ(nhac->gate.dangCho, 2);
    EXPECT_EQ(nhac->trackQuestions, 1);
    EXPECT_TRUE(tra.isEmpty());
    EXPECT_EQ(khay->duLieuBang().nhacTen, QStringLiteral("Blue"));

    nhac->gate.mo();
    ASSERT_TRUE(spinUntil([&] { return tra.startsWith("HTTP/1.1 200 OK"); })) << tra.constData();
    EXPECT_EQ(nhac->sent.value(0), (QPair<QString, MusicPlayers::Command>{"Spotify", MusicPlayers::Command::Next}));
    ASSERT_TRUE(spinUntil([&] { return khay->duLieuBang().nhacTen == QStringLiteral("Intro | Live"); }));
    EXPECT_EQ(khay->nhacDong(), Chu::nhacDangPhat(QStringLiteral("Intro | Live"), QStringLiteral("AC|DC")));
    EXPECT_EQ(khay->duLieuBang().nhacCaSi, QStringLiteral("AC|DC"));
}

// A look at the applications that gets stuck holds its worker, not the tick, and is not started
// again meanwhile; a game it finds once it ends still makes the report due at once.
TEST_F(KhayThu, AStuckApplicationScanDoesNotStallTheTick) {
    ghiToken(tokenMau);
    tao();
    chayDen(2);
    ASSERT_EQ(soBao(), 1);
    ungDung->apps.append(dota(4242));
    ungDung->front = 4242;
    ungDung->gate.dong();
    chayDen(5);
    ASSERT_TRUE(spinUntil([&] { return ungDung->gate.dangCho == 1; }));
    chayDen(11);
    EXPECT_EQ(ungDung->gate.dangCho, 1);
    EXPECT_FALSE(khay->gameTen());
    EXPECT_EQ(soBao(), 1);

    ungDung->gate.mo();
    ASSERT_TRUE(spinUntil([&] { return khay->gameTen() == QStringLiteral("Dota 2"); }));
    chayDen(12);
    ASSERT_EQ(soBao(), 2);
    const auto bao = fake.requests("POST", QStringLiteral("/api/thiet-bi/pc-do")).last();
    EXPECT_EQ(bao.json.value("game").toObject().value("ten").toString(), QStringLiteral("Dota 2"));
}

TEST_F(KhayThu, HistoryKeepsTheLast180ReadingsWithMissingMembers) {
    kichBan->tao = [](int lan) {
        SoDo d = KichBanDo::docMau();
        d.cpuDo.reset();
        d.gpuDo = lan;
        return d;
    };
    tao();
    chayDen(2 * 200);
    ASSERT_EQ(khay->lichSu().size(), Khay::lichSuToiDa);
    EXPECT_EQ(khay->lichSu().first(), (CapNhiet{std::nullopt, 21.0}));
    EXPECT_EQ(khay->lichSu().last(), (CapNhiet{std::nullopt, 200.0}));
    EXPECT_EQ(khay->duLieuBang().lichSu, khay->lichSu());
}

// A service whose replies trickle in holds no reading: the tick waits for its service step a
// short while only, and readings go on every second tick while the account read still runs.
TEST_F(KhayThu, ATricklingServiceStopsNoReading) {
    ghiToken(tokenMau);
    fake.reply("GET", QStringLiteral("/api/thiet-bi/tai-khoan"), Reply::streams(1, 1000));
    nhipMs = 50;
    choMangMs = Khay::PhuThuoc{}.choMangMs;
    tao();
    ASSERT_TRUE(spinUntil([&] { return khay->giay() >= 12; }));
    EXPECT_GE(kichBan->lan.load(), 5);
    EXPECT_TRUE(khay->soDo());
    // Still the one read, trickling; no second one started meanwhile.
    EXPECT_EQ(fake.requests("GET", QStringLiteral("/api/thiet-bi/tai-khoan")).size(), 1);
}

// A tick's blocking work is started on the tick before, so the tick finds it done: tick 2 shows
// the reading tick 1 started, with the sampler shut meanwhile, and the fifth tick the track asked
// about on the fourth. A reading that waited past its tick is not shown; a new one is taken.
TEST_F(KhayThu, TheNextTicksWorkIsStartedAheadAndAStaleReadingIsTakenAgain) {
    kichBan->tao = [](int lan) {
        SoDo d = KichBanDo::docMau();
        d.gpuDo = lan;
        return d;
    };
    nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Blue", "Yung Kai", true});
    tao();
    ASSERT_TRUE(spinUntil([&] { return kichBan->lan == 1; }));
    EXPECT_EQ(khay->giay(), 1);
    kichBan->cong.dong();
    chayDen(2);
    ASSERT_TRUE(khay->soDo());
    EXPECT_EQ(khay->soDo()->gpuDo, 1.0);
    kichBan->cong.mo();

    chayDen(4);
    ASSERT_TRUE(spinUntil([&] { return nhac->trackQuestions == 1; }));
    EXPECT_EQ(khay->giay(), 4);
    EXPECT_FALSE(khay->nhacDong());
    nhac->gate.dong();
    chayDen(5);
    EXPECT_EQ(khay->nhacDong(), Chu::nhacDangPhat(QStringLiteral("Blue"), QStringLiteral("Yung Kai")));
    nhac->gate.mo();

    // Tick 5 started reading 3; then the ticks stop for longer than two of their intervals.
    ASSERT_TRUE(spinUntil([&] { return kichBan->lan == 3; }));
    dongHo += 2 * std::chrono::milliseconds(nhipMs) + std::chrono::seconds(1);
    chayDen(6);
    EXPECT_EQ(kichBan->lan, 4);
    EXPECT_EQ(khay->soDo()->gpuDo, 4.0);
}

// The fifth tick's polls are started on the tick before, and the address read rides on the
// reading started two ticks before; on a clock that moves a tick interval per tick, their answers
// are used when the fifth tick comes on time. When the ticks stopped meanwhile for longer than an
// interval past the tick an answer was for, it is too old: the tick asks again and shows what is
// there now.
class KhayTruocThu : public KhayThu, public ::testing::WithParamInterface<bool> {};

TEST_P(KhayTruocThu, WorkStartedAheadIsAskedAgainWhenTheTicksStoppedPastIt) {
    const bool dung = GetParam();
    const auto diaChi = std::make_shared<FakeNetworkAddresses>();
    diaChi->add(QStringLiteral("eth0"), QStringLiteral("192.168.1.20"));
    nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Blue", "Yung Kai", true});
    Khay::PhuThuoc pt = phuThuoc();
    pt.mayChu = [diaChi] {
        auto biMat = std::make_shared<BiMat>(std::make_shared<FakeSecretStore>(), BiMat::fileMacDinh());
        return std::make_unique<MayChu>(std::make_shared<FakeMachineIdentity>(), diaChi, std::move(biMat));
    };
    taoTu(std::move(pt));
    // The address read at start has ended, so the one for tick 5 rides on tick 3's reading.
    ASSERT_TRUE(spinUntil([&] { return khay->lanIp() == QStringLiteral("192.168.1.20"); }));
    const auto nhipDen = [&](qint64 giay) {
        while (khay->giay() < giay) {
            dongHo += std::chrono::milliseconds(nhipMs);
            syncWait(khay->nhip());
        }
    };
    nhipDen(4);
    // Everything started ahead has its answer; then the world changes.
    ASSERT_TRUE(ViecDo::ho()->waitForDone(30000));
    ASSERT_TRUE(ViecCham::ho()->waitForDone(30000));
    ASSERT_FALSE(khay->nhacDong());
    {
        const std::lock_guard k(nhac->mutex);
        nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Intro", "AC|DC", true});
    }
    ungDung->apps.append(dota(4242));
    ungDung->front = 4242;
    diaChi->replaceWith(QStringLiteral("eth0"), QStringLiteral("192.168.1.77"));

    if (dung) dongHo += 2 * std::chrono::milliseconds(nhipMs);
    nhipDen(5);
    if (dung) {
        EXPECT_TRUE(spinUntil([&] {
            return khay->nhacDong() == Chu::nhacDangPhat(QStringLiteral("Intro"), QStringLiteral("AC|DC")) &&
                   khay->gameTen() == QStringLiteral("Dota 2") && khay->lanIp() == QStringLiteral("192.168.1.77");
        })) << khay->nhacDong().value_or(QString()).toStdString()
            << " " << khay->lanIp().toStdString();
    } else {
        EXPECT_EQ(khay->nhacDong(), Chu::nhacDangPhat(QStringLiteral("Blue"), QStringLiteral("Yung Kai")));
        EXPECT_FALSE(khay->gameTen());
        EXPECT_EQ(khay->lanIp(), QStringLiteral("192.168.1.20"));
    }
}

INSTANTIATE_TEST_SUITE_P(OnTimeAndStopped, KhayTruocThu, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Stopped" : "OnTime"; });

// A report the service answers slowly does not hold the ticks up, so its interval counts from the
// report's end: the service is asked no more often than when the tick waited for its reply.
TEST_F(KhayThu, TheReportIntervalCountsFromTheEndOfASlowReport) {
    ghiToken(tokenMau);
    fake.reply("POST", QStringLiteral("/api/thiet-bi/pc-do"), Reply::hangs());
    choMangMs = 0;
    tao();
    // The report that never gets an answer ends on its deadline, some ticks later.
    khay->mayChu()->datThoiHan(std::chrono::seconds(3));
    ASSERT_TRUE(spinUntil([&] { return khay->buocMangXong(); }));
    syncWait(khay->nhip());
    ASSERT_EQ(khay->giay(), 2);
    ASSERT_TRUE(spinUntil([&] { return soBao() == 1; }));
    while (!khay->buocMangXong()) syncWait(khay->nhip());
    const qint64 het = khay->giay();
    EXPECT_EQ(khay->giayBaoCuoi(), het);

    // Each tick by hand, its service step ended before the next.
    const auto nhipDen = [&](qint64 giay) {
        while (khay->giay() < giay) {
            syncWait(khay->nhip());
            ASSERT_TRUE(spinUntil([&] { return khay->buocMangXong(); }));
        }
    };
    fake.reply("POST", QStringLiteral("/api/thiet-bi/pc-do"), Reply::json(200, QJsonObject{}));
    nhipDen(het + 119);
    EXPECT_EQ(soBao(), 1);
    nhipDen(het + 120);
    EXPECT_EQ(soBao(), 2);
}

// While a tick waits (here for the sampler), the timer's firings do nothing and are not queued:
// the next executed tick is the next number.
TEST_F(KhayThu, AFiringDuringABusyTickIsLost) {
    nhipMs = 20;
    kichBan->cong.dong();
    // Not tao(): its wait must find the hub idle after tick 1, and tick 2 starts 20 ms later.
    const int timTruoc = ungDung->lookups;
    khay = std::make_unique<Khay>(phuThuoc());
    QList<qint64> daThay;
    // From tick 2 on: tick 1 is the start-up's.
    QObject::connect(khay.get(), &Khay::giayDoi, khay.get(), [&] {
        if (khay->giay() >= 2) daThay.append(khay->giay());
    });
    // Tick 2 waits for the reading that tick 1 started for it.
    ASSERT_TRUE(spinUntil([&] {
        return kichBan->cong.dangCho == 1 && khay->giay() == 2 && khay->dangBan() && ungDung->lookups == timTruoc + 2;
    }));
    // Many firings come and go while tick 2 is held open.
    int soLanBan = 0;
    QTimer* nhip = nhipTimer();
    ASSERT_NE(nhip, nullptr);
    QObject::connect(nhip, &QTimer::timeout, [&] { ++soLanBan; });
    ASSERT_TRUE(spinUntil([&] { return soLanBan >= 10; }));
    EXPECT_EQ(khay->giay(), 2);
    EXPECT_TRUE(khay->dangBan());
    kichBan->cong.mo();
    ASSERT_TRUE(spinUntil([&] { return khay->giay() >= 4; }));
    khay.reset();
    ASSERT_GE(daThay.size(), 3);
    EXPECT_EQ(daThay.mid(0, 3), (QList<qint64>{2, 3, 4}));
}

// A server that cannot listen is published on every fifth tick and retried during the first
// minute of ticks only.
TEST_F(KhayThu, LocalServerErrorIsPublishedAndRetriedEarlyOnly) {
    struct Truong {
        qint64 giaiPhongSau;  // the port is freed after this tick
        qint64 xemLuc;        // webLoi at this tick
        bool conLoi;
    };
    const QList<Truong> cacCa{{10, 15, true}, {10, 20, false}, {61, 70, true}};
    for (const Truong& t : cacCa) {
        SCOPED_TRACE(t.giaiPhongSau);
        testsupport::TakenPort giu;
        congWeb = giu.port();
        ASSERT_NE(congWeb, 0);
        tao();
        chayDen(5);
        ASSERT_TRUE(khay->webLoi());
        // Not listening: the display is told the usual port.
        EXPECT_EQ(khay->congWeb(), MayChu::congWeb);
        chayDen(t.giaiPhongSau);
        giu.release();
        chayDen(t.xemLuc);
        EXPECT_EQ(khay->webLoi().has_value(), t.conLoi);
        // Listening again: the port it got.
        if (!t.conLoi) {
            EXPECT_EQ(khay->congWeb(), congWeb);
        }
        khay.reset();
    }
}

TEST_F(KhayThu, NetworkRatesReachTheSnapshot) {
    mang->counts = std::vector<InterfaceCount>{{QStringLiteral("eth0"), 1000, 500}};
    tao();
    EXPECT_FALSE(khay->duLieuBang().mangVao);  // one count gives no rate yet
    mang->counts = std::vector<InterfaceCount>{{QStringLiteral("eth0"), 9000, 700}};
    chayDen(2);
    ASSERT_TRUE(khay->duLieuBang().mangVao);
    EXPECT_GT(*khay->duLieuBang().mangVao, 0.0);
    EXPECT_GT(*khay->duLieuBang().mangRa, 0.0);
    const auto vao = khay->duLieuBang().mangVao;
    mang->counts.reset();  // an unreadable list keeps the rates
    chayDen(3);
    EXPECT_EQ(khay->duLieuBang().mangVao, vao);
}
