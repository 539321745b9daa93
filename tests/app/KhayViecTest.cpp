// The hub's actions, its dashboard operations and the hooks it installs into quick translate and
// the account model.
#include "KhayGia.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "service/TaiKhoan.h"
#include "support/ManHinhMau.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <vector>

using namespace khaythu;
using testsupport::spinUntil;
using testsupport::syncWait;
using testsupport::taoManHinh;

namespace {

// Loads the settings again from where they are stored, so a test compares what was saved and not
// what the hub holds in memory.
CaiDat caiDatTrenDia() {
    return CaiDat::tai();
}

}  // namespace

// Covers how the parts are joined with " · ". Where the third text already begins with the second,
// as "Apple M4 Max" does with "Apple", the second is not repeated. Otherwise the two are joined,
// and an empty second text leaves "16 GB" alone. No parts at all give a dash.
TEST(KhayTomTat, HardwareSummaryLine) {
    struct Truong {
        QList<MonCauHinh> mon;
        QString mongDoi;
    };
    const QList<Truong> cacCa{
        {{{"cpu", "Apple", "Apple M4 Max", ""}, {"o-cung", "Samsung", "SSD 990 PRO", ""}, {"ram", "", "16 GB", ""}},
         QStringLiteral("Apple M4 Max · Samsung SSD 990 PRO · 16 GB")},
        {{{"gpu", "AMD", "amd Radeon", ""}}, QStringLiteral("AMD amd Radeon")},  // the comparison keeps case
        {{}, QStringLiteral("—")},
    };
    for (const Truong& t : cacCa) EXPECT_EQ(Khay::tomTatCauHinh(t.mon), t.mongDoi);
}

// The language must be saved before the hub is built, since the line is already English right
// after construction. The reading arrives later, once the event loop runs, and its summary then
// replaces the waiting text.
TEST_F(KhayThu, HardwareLineStartsInTheSettingsLanguage) {
    CaiDat c;
    c.ngonNgu = QStringLiteral("en");
    c.luu();
    Khay k(phuThuoc());
    EXPECT_EQ(k.cauHinhTt(), QStringLiteral("Reading hardware…"));
    ASSERT_TRUE(spinUntil([&] { return k.cauHinh().has_value(); }));
    EXPECT_EQ(k.cauHinhTt(), Khay::tomTatCauHinh(k.cauHinh()->mon));
    // The language choice is shared by the whole process, so it is put back for the tests that
    // follow.
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

// The account page opens after an accepted upload, even one that counted 0 parts. In the third
// case the service would answer 200, but the hub has no token, so the outcome is the same as for a
// 500.
TEST_F(KhayThu, HardwareUpload) {
    struct Truong {
        Reply tra;
        bool coToken;
        QString mongDoi;
        bool moRigset;
    };
    const QList<Truong> cacCa{
        {Reply::json(200, QJsonObject{{"soMon", 0}}), true, Chu::cauHinhDaGui(0), true},
        {Reply::json(500, QJsonObject{}), true,
         NgonNgu::chon(QStringLiteral("Không gửi được cấu hình, thử lại sau."),
                       QStringLiteral("Couldn't send the hardware list, try again later.")),
         false},
        {Reply::json(200, QJsonObject{{"soMon", 3}}), false,
         NgonNgu::chon(QStringLiteral("Không gửi được cấu hình, thử lại sau."),
                       QStringLiteral("Couldn't send the hardware list, try again later.")),
         false},
    };
    for (const Truong& t : cacCa) {
        // Each round starts without the token the previous one may have left. The file and the
        // reply must be in place before tao() builds the hub.
        QFile::remove(fileToken());
        if (t.coToken) ghiToken(tokenMau);
        fake.reply("POST", QStringLiteral("/api/thiet-bi/cau-hinh"), t.tra);
        moDiaChi->opened.clear();
        tao();
        // The summary of the hardware reading lands in the same text line as the upload's result,
        // so the reading has to be finished before sending.
        ASSERT_TRUE(spinUntil([&] { return khay->cauHinh().has_value(); }));
        syncWait(khay->guiCauHinh());
        EXPECT_EQ(khay->cauHinhTt(), t.mongDoi);
        EXPECT_EQ(moDiaChi->opened, t.moRigset
                                        ? QList<QUrl>{QUrl(fake.url() + QStringLiteral("/tai-khoan?muc=rigset&tuPc=1"))}
                                        : QList<QUrl>{});
        khay.reset();
    }
}

// The switch shows what the login item reports after a request, not what was asked for. Turning it
// on while approval is pending therefore still reads as off.
TEST_F(KhayThu, LoginItemSwitchFollowsTheRealState) {
    tuChay->isOn = true;
    tao();
    EXPECT_TRUE(khay->tuChay());
    khay->datTuChay(false);
    EXPECT_FALSE(khay->tuChay());
    tuChay->awaitingApproval = true;  // registered, awaiting the user's approval
    khay->datTuChay(true);
    EXPECT_FALSE(khay->tuChay());
    tuChay->awaitingApproval = false;
    khay->datTuChay(true);
    EXPECT_TRUE(khay->tuChay());
}

// Addresses go to the opener the hub was given; a text that is not one goes nowhere.
TEST_F(KhayThu, OpeningAnAddressGoesThroughTheGivenOpener) {
    tao();
    // None of these may reach the opener: the list below must hold the one valid address and
    // nothing before it.
    for (const char* khong : {"", "không phải địa chỉ", "abc"}) khay->mo(QString::fromUtf8(khong));
    khay->mo(fake.url() + QStringLiteral("/pc"));
    EXPECT_EQ(moDiaChi->opened, QList<QUrl>{QUrl(fake.url() + QStringLiteral("/pc"))});
}

// One press can reach the hub twice; the panel toggles once per 0.4 s at most.
TEST_F(KhayThu, AssistantToggleGuard) {
    tao();
    using std::chrono::milliseconds;
    // Both counts are running totals since the start of the test, so an ignored press repeats the
    // row before it.
    struct Buoc {
        milliseconds sau;  // after the previous call
        int moLan;
        int dongLan;
    };
    const QList<Buoc> cacCa{
        {milliseconds(0), 1, 0},    // first call builds and shows the panel
        {milliseconds(300), 1, 0},  // 0.3 s later: ignored
        {milliseconds(200), 1, 1},  // 0.5 s after the accepted one: closes
        {milliseconds(400), 1, 1},  // exactly 0.4 s: ignored
        {milliseconds(1), 2, 1},    // just past it: shows again
    };
    for (const Buoc& b : cacCa) {
        // Moving the test's own clock makes the exact limit reachable. The presses fall at 0, 300,
        // 500, 900 and 901 ms; those at 0, 500 and 901 are accepted. The ignored press at 300 does
        // not restart the wait, or the one at 500 would be ignored too.
        dongHo += b.sau;
        khay->moVessa();
        ASSERT_NE(vessa, nullptr);
        EXPECT_EQ(vessa->moLan, b.moLan);
        EXPECT_EQ(vessa->dongLan, b.dongLan);
    }
}

TEST_F(KhayThu, ReadingsForTheAssistant) {
    tao();
    // Before the first reading there is no value at all, rather than an object full of nulls.
    EXPECT_FALSE(khay->pcJson());
    chayDen(2);
    auto pc = khay->pcJson();
    ASSERT_TRUE(pc);
    // The assistant gets the reading's own JSON without "luc". The keys "fps" and "game" stay
    // present as null when no game is running, so both can be looked up either way.
    QJsonObject mongDoi = KichBanDo::docMau().json();
    mongDoi.remove("luc");
    mongDoi.insert("fps", QJsonValue::Null);
    mongDoi.insert("game", QJsonValue::Null);
    EXPECT_EQ(*pc, mongDoi);

    RunningApp a;
    a.pid = 31;
    a.bundleId = QStringLiteral("com.valvesoftware.dota2");
    a.bundlePath = QStringLiteral("/g/dota2");
    ungDung->apps.append(a);
    // The front application is given by process number and has to match an entry in the list for
    // the game to be recognised.
    ungDung->front = 31;
    chayDen(5);
    EXPECT_EQ(khay->pcJson()->value("game").toString(), QStringLiteral("Dota 2"));
    // The hub installs this hook into quick translate; calling it while empty would throw, so it
    // is checked first.
    ASSERT_TRUE(dich->dangChoiGame);
    EXPECT_TRUE(dich->dangChoiGame());
}

// An application matches by either of the two identifiers, and all matches are asked to quit: 77
// and 78 here, while 79 is left alone.
TEST_F(KhayThu, OlderAgentIsAskedToQuitAtStart) {
    struct Truong {
        QList<RunningApp> apps;
        QList<qint32> daDung;
        bool daDong;
    };
    RunningApp theoId;
    theoId.pid = 77;
    theoId.bundleId = QString::fromLatin1(Khay::tevrikAgentId);
    RunningApp theoTen;
    theoTen.pid = 78;
    theoTen.bundleId = QString::fromLatin1(Khay::tevrikAgentTen);
    RunningApp khac;
    khac.pid = 79;
    khac.bundleId = QStringLiteral("org.example.other");
    const QList<Truong> cacCa{{{theoId, theoTen, khac}, {77, 78}, true}, {{khac}, {}, false}, {{}, {}, false}};
    for (const Truong& t : cacCa) {
        // The list is read at start, so it is set before tao(). The fake outlives each hub, so the
        // requests of the round before are cleared.
        ungDung->apps = t.apps;
        ungDung->quitAsked.clear();
        tao();
        // Asked on a worker: known once the hub has heard back.
        ASSERT_TRUE(spinUntil([&] { return khay->daDongTevrikCu() == t.daDong; }));
        // As vectors: Qt compares two empty lists of plain numbers through a null pointer.
        EXPECT_EQ(std::vector<qint32>(ungDung->quitAsked.begin(), ungDung->quitAsked.end()),
                  std::vector<qint32>(t.daDung.begin(), t.daDung.end()));
        EXPECT_EQ(khay->daDongTevrikCu(), t.daDong);
        khay.reset();
    }
}

TEST_F(KhayThu, QuickTranslateSaveHookWritesBothSettings) {
    tao();
    ASSERT_NE(dich, nullptr);
    dich->bat_ = false;
    dich->dichSang_ = QStringLiteral("en");
    // Changing the two fields tells the hub nothing by itself; this call makes it copy both into
    // its settings and save them.
    dich->luu();
    EXPECT_FALSE(khay->caiDat().dichBat);
    EXPECT_EQ(khay->caiDat().dichSang, QStringLiteral("en"));
    EXPECT_EQ(caiDatTrenDia(), khay->caiDat());
    EXPECT_FALSE(dich->dangChoiGame());
}

TEST_F(KhayThu, DashboardOperations) {
    const ManHinh a = taoManHinh(1, QStringLiteral("Built-in"), true);
    const ManHinh b = taoManHinh(2, QStringLiteral("DELL U2720Q"), false);
    manHinh->ds = {a, b};
    tao();
    // The board is not built at launch but when it is first shown.
    EXPECT_EQ(bang, nullptr);

    khay->moBang(b);
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(bang->daHien, QList<ManHinh>{b});
    EXPECT_TRUE(khay->bangDangHien());
    EXPECT_EQ(caiDatTrenDia().bangMan, b.ma);
    EXPECT_TRUE(caiDatTrenDia().bangBat);

    // Screens, separator, style submenu, separator, turn off.
    QList<MucMenu> menu = khay->menuBang();
    // Two displays, two separators, the style submenu and the turn-off item make 6; the fixed
    // indexes below depend on there being two displays.
    ASSERT_EQ(menu.size(), 6);
    EXPECT_FALSE(menu[0].danhDau);
    EXPECT_TRUE(menu[1].danhDau);
    EXPECT_EQ(menu[1].ten, b.tenHien());
    EXPECT_TRUE(menu[2].ngan);
    ASSERT_EQ(menu[3].con.size(), 5);
    EXPECT_TRUE(menu[3].con[0].danhDau);  // "toi"
    EXPECT_TRUE(menu[4].ngan);

    menu[3].con[3].viec();  // "neon"
    EXPECT_EQ(caiDatTrenDia().bangMau, QStringLiteral("neon"));
    // An unknown style falls back to "toi" and is saved as such; it does not leave "neon" in
    // place.
    khay->datMauBang(QStringLiteral("khong-co"));
    EXPECT_EQ(caiDatTrenDia().bangMau, QStringLiteral("toi"));

    menu[5].viec();  // turn off
    EXPECT_EQ(bang->anLan, 1);
    EXPECT_FALSE(khay->bangDangHien());
    EXPECT_FALSE(caiDatTrenDia().bangBat);
    // A menu is a snapshot, so it is built again to see the new state: no display is ticked now,
    // while the style keeps its tick.
    menu = khay->menuBang();
    EXPECT_FALSE(menu[1].danhDau);
    EXPECT_TRUE(menu[3].con[0].danhDau);

    // A menu built earlier does nothing once the hub is gone.
    const MucMenu tre = menu[0];
    khay.reset();
    // The action has to notice that the hub is gone; reaching into it here would use freed memory.
    tre.viec();
}

// The board comes back when it was on and the saved display is attached. Being off, having no
// saved display or naming one that is gone each leaves it closed.
TEST_F(KhayThu, DashboardRestoreAtLaunch) {
    const ManHinh a = taoManHinh(1, QStringLiteral("Built-in"), true);
    const ManHinh b = taoManHinh(2, QStringLiteral("DELL U2720Q"), false);
    manHinh->ds = {a, b};
    struct Truong {
        bool bangBat;
        QString bangMan;
        std::optional<ManHinh> mo;
    };
    const QList<Truong> cacCa{{true, b.ma, b},
                              {false, b.ma, std::nullopt},
                              {true, QString(), std::nullopt},
                              {true, QStringLiteral("Gone 800x600"), std::nullopt}};
    for (const Truong& t : cacCa) {
        CaiDat c;
        c.bangBat = t.bangBat;
        c.bangMan = t.bangMan;
        c.luu();
        // Still points to the board of a hub destroyed in an earlier round, so it is cleared
        // before the next one.
        bang = nullptr;
        tao();
        khay->khoiPhucBang();
        EXPECT_EQ(khay->bangDangHien(), t.mo.has_value());
        if (t.mo) {
            ASSERT_NE(bang, nullptr);
            EXPECT_EQ(bang->daHien, QList<ManHinh>{*t.mo});
        }
        // Restoring changes no setting, even when the display is missing, so a later launch can
        // still find it.
        EXPECT_EQ(caiDatTrenDia(), c);
        khay.reset();
    }
}

TEST_F(KhayThu, AccountChangesPublishTheUnreadCountAndRememberNotifications) {
    tao();
    ThongTin tt;
    tt.chuaDoc = 3;
    tt.thongBao = {{QStringLiteral("n1"), QStringLiteral("Chào"), QStringLiteral("2026-12-16T10:00:00Z"), {}},
                   {QStringLiteral("n2"), QStringLiteral("Boss"), QStringLiteral("2026-12-16T10:00:00Z"), {}}};
    khay->taiKhoanDoi(tt);
    EXPECT_EQ(khay->chuaDoc(), 3);
    EXPECT_EQ(caiDatTrenDia().thongBaoDaBao, (QStringList{"n1", "n2"}));
    // Losing the account clears the count but keeps the announced identifiers, so the same
    // notifications are not taken for new ones later.
    khay->taiKhoanDoi(std::nullopt);
    EXPECT_EQ(khay->chuaDoc(), 0);
    EXPECT_EQ(caiDatTrenDia().thongBaoDaBao, (QStringList{"n1", "n2"}));
}

// The service's 64-bit count is clamped to int, not cut down: 2147483648 becomes 2147483647
// instead of wrapping to a negative number. The 3 after the large values shows that the limit does
// not stick.
TEST_F(KhayThu, UnreadCountStaysWithinItsRange) {
    tao();
    // A count the service sent below zero reaches the hub as missing: no unread.
    const QList<QPair<std::optional<qint64>, int>> cacCa{
        {5, 5},
        {qint64(std::numeric_limits<int>::max()) + 1, std::numeric_limits<int>::max()},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<int>::max()},
        {3, 3},
        {std::nullopt, 0}};
    for (const auto& [tuMayChu, hien] : cacCa) {
        ThongTin tt;
        tt.chuaDoc = tuMayChu;
        khay->taiKhoanDoi(tt);
        EXPECT_EQ(khay->chuaDoc(), hien) << tuMayChu.value_or(-1);
    }
}

TEST_F(KhayThu, ADisplayMenuItemLooksTheDisplayUpWhenChosen) {
    const ManHinh a = taoManHinh(1, QStringLiteral("Built-in"), true);
    ManHinh b = taoManHinh(2, QStringLiteral("DELL U2720Q"), false);
    manHinh->ds = {a, b};
    tao();
    const QList<MucMenu> menu = khay->menuBang();
    // Moved since the menu was built: the window covers where the display is now.
    b.khung.moveTo(-1920, 0);
    manHinh->ds = {a, b};
    menu[1].viec();
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(bang->daHien, QList<ManHinh>{b});
    // Unplugged since: nothing happens.
    manHinh->ds = {b};
    // The item for the missing display must neither move the board nor replace the saved display.
    menu[0].viec();
    EXPECT_EQ(bang->daHien, QList<ManHinh>{b});
    EXPECT_EQ(caiDatTrenDia().bangMan, b.ma);
}

// Pauses are counted, so two open menus need two resumes before the timer runs again.
TEST_F(KhayThu, PausedWhileMenusAreOpen) {
    tao();
    QTimer* nhip = nhipTimer();
    ASSERT_NE(nhip, nullptr);
    ASSERT_TRUE(nhip->isActive());
    khay->tamDung();  // the tray menu
    khay->tamDung();  // a context menu over it
    EXPECT_FALSE(nhip->isActive());
    khay->tiepTuc();
    EXPECT_FALSE(nhip->isActive());
    EXPECT_TRUE(khay->dangTamDung());
    khay->tiepTuc();
    EXPECT_TRUE(nhip->isActive());
    // The count must stop at zero. If it fell to -1, the next pause would bring it to 0 and leave
    // the timer running.
    khay->tiepTuc();  // an unmatched resume changes nothing
    khay->tamDung();
    EXPECT_FALSE(nhip->isActive());
}
