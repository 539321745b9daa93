// The stats page: what it shows signed out and signed in, its text rules, the upload's busy
// flag, the login-item switch, and a tick that moves its texts without rebuilding anything.
#include <QSignalSpy>

#include "TrangSongThu.h"
#include "core/Chu.h"
#include "core/NgonNguTam.h"
#include "lanserver/WebNha.h"
#include "pages/Nhan.h"
#include "pages/NutDangNhap.h"
#include "pages/TrangDoMay.h"
#include "ui/CongTac.h"
#include "ui/NutPhang.h"
#include "ui/ThanhDo.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"
#include "ui/VongDo.h"

using GiaoDien::CheDo;
using testsupport::spinUntil;
using testsupport::syncWait;

namespace {

const QString duongCauHinh = QStringLiteral("/api/thiet-bi/cau-hinh");

class TrangDoMayThu : public trangthu::TrangSongThu {
protected:
    // Kept by the fixture and shared with the server's object, so a test can change the machine's
    // address while the hub runs.
    std::shared_ptr<FakeNetworkAddresses> mangNha = std::make_shared<FakeNetworkAddresses>();

    void SetUp() override {
        // The base set-up comes first, so that the fakes filled in below are ready to take their
        // data.
        TrangSongThu::SetUp();
        mangNha->add(QStringLiteral("eth0"), QStringLiteral("192.168.1.20"));
        phanCung->reports["SPHardwareDataType"] =
            R"({"SPHardwareDataType":[{"machine_name":"Mac Studio","chip_type":"Apple M2 Max","physical_memory":"32 GB"}]})";
    }

    // The hub with the home network this fixture controls, and sensors that could not be
    // opened; a reading is in by tick 2.
    void taoVoiMang() {
        auto pt = phuThuoc();
        // The capture copies the existing factory before the assignment replaces it, so the new
        // one can call the old one and change a single flag. Readings still come in; only the
        // sensor access is reported as missing.
        pt.camBien = [goc = pt.camBien] {
            Khay::MayDo m = goc();
            m.coSmc = false;
            return m;
        };
        pt.mayChu = [m = mangNha] {
            auto biMat = std::make_shared<BiMat>(std::make_shared<FakeSecretStore>(), BiMat::fileMacDinh());
            return std::make_unique<MayChu>(std::make_shared<FakeMachineIdentity>(), m, std::move(biMat));
        };
        taoTu(std::move(pt));
        // The inventory and the LAN address arrive on their own after the hub is built. Waiting
        // for both lets a test read the page's address line right away.
        ASSERT_TRUE(spinUntil([&] { return khay->cauHinh().has_value() && !khay->lanIp().isEmpty(); }));
    }

    // The display line's address on the port the hub's server got.
    QString diaChiDoc(const char* ip) const {
        // The port is asked from the running server instead of being written down, since it can
        // differ from run to run.
        return QStringLiteral("http://%1:%2/do").arg(QLatin1String(ip)).arg(khay->web()->cong());
    }
};

TEST_F(TrangDoMayThu, RendersSignedOutAndSignedInInBothSchemesAndLanguages) {
    // The body runs eight times: signed out and in, two languages, two schemes. A new page each
    // time keeps one render's state out of the next.
    quaMoiCach([&](bool daDangNhap, bool vi, CheDo cs, const QString& ten) {
        TrangDoMay trang(boiCanh());
        datRong(trang);
        const QImage anh = testsupport::veThu(trang, cs, QStringLiteral("trang-do-may-") + ten);
        EXPECT_GT(diemTieuDe(anh, cs), 20);

        // The rings sit centred in the live card; the bars are inset by 18 on both sides.
        const QWidget* song = trang.findChildren<The*>().first();
        const QRect the = kitthu::khungTrong(song, &trang);
        const QRect gpu = kitthu::khungTrong(trang.vongGpu(), &trang);
        const QRect cpu = kitthu::khungTrong(trang.vongCpu(), &trang);
        // Equal space on both sides means the pair is centred; the tolerance of 2 leaves room for
        // rounding.
        EXPECT_NEAR(gpu.left() - the.left(), the.right() - cpu.right(), 2);
        // QRect's right() is the last pixel inside, so the gap needs the extra 1: a ring ending at
        // 199 and one starting at 224 are 24 apart.
        EXPECT_EQ(cpu.left() - gpu.right() - 1, 24);
        // The inset of 18 comes on top of the 16 between the card's edge and its content, so the
        // bar starts 34 in.
        EXPECT_EQ(kitthu::khungTrong(trang.thanhVram(), &trang).left(), the.left() + 16 + 18);
        EXPECT_EQ(kitthu::khungTrong(trang.thanhRam(), &trang).right(), the.right() - 16 - 18);
        // A fresh page draws the reading at hand without sliding up to it.
        EXPECT_EQ(trang.vongGpu()->phanDangVe(), VongDo::phanDay(khay->soDo()->gpuDo));
        EXPECT_EQ(trang.vongCpu()->phanDangVe(), VongDo::phanDay(khay->soDo()->cpuDo));
        EXPECT_EQ(trang.vongGpu()->tenPhu(), QStringLiteral("RX 7800 XT"));
        EXPECT_EQ(trang.vongCpu()->tenPhu(), QStringLiteral("Ryzen 7 7800X3D"));
        EXPECT_EQ(trang.thanhVram()->ten(), vi ? QStringLiteral("GPU dùng") : QStringLiteral("GPU memory"));
        // The sensors opened: no sensor note.
        EXPECT_EQ(trang.dongSmc(), nullptr);
        EXPECT_TRUE(trang.dongBoDoc()->isVisible());
        EXPECT_FALSE(trang.dongGame()->isVisible());

        EXPECT_EQ(trang.theDangNhap()->isVisible(), !daDangNhap);
        EXPECT_EQ(trang.theLienKet()->isVisible(), daDangNhap);
        // The cast gives null for a plain button, so this checks that the sign-in button is of its
        // own class.
        EXPECT_TRUE(qobject_cast<NutDangNhap*>(trang.nutDangNhap()));
        EXPECT_EQ(trang.nutGui()->isEnabled(), daDangNhap);
        if (daDangNhap) {
            EXPECT_EQ(trang.theLienKet()->tieuDe()->chu(),
                      vi ? QStringLiteral("Đã đăng nhập · Linh") : QStringLiteral("Signed in · Linh"));
        }
        // The hub's upload status is the last line of the description, after a line break,
        // whatever the inventory text above it says.
        EXPECT_TRUE(trang.theCauHinh()->moTa()->chu().endsWith(QLatin1Char('\n') + khay->cauHinhTt()));
        // Everything fits in the page, the footnote last.
        const Nhan* chuThich = trang.findChildren<Nhan*>().last();
        EXPECT_TRUE(chuThich->mo());
        EXPECT_GT(chuThich->y(), kitthu::khungTrong(trang.congTuChay(), &trang).bottom());
        EXPECT_LE(chuThich->geometry().bottom(), trang.height());
    });
}

// The GPU ring's subtitle is the dashboard's short name.
TEST(TrangDoMayChu, ShortGpuName) {
    // The name is cut to start at its series mark, and a leading "Apple" is dropped even when
    // doubled. The mark is matched by case and needs a space after it, so "rtx 3060" and "RX6600"
    // leave the name whole. With both GTX and RTX present, the text from RTX on is kept.
    const struct {
        const char* ten;
        const char* ngan;
    } cacCa[] = {
        {"NVIDIA GeForce RTX 4070", "RTX 4070"},
        {"AMD Radeon RX 6800 XT", "RX 6800 XT"},
        {"Apple M2 Pro", "M2 Pro"},
        {"Intel Arc A770", "Arc A770"},
        {"NVIDIA GeForce GTX 1080 / RTX bridge", "RTX bridge"},
        {"nvidia geforce rtx 3060", "nvidia geforce rtx 3060"},
        {"Apple Apple M1", "M1"},
        {"AMD Radeon RX6600", "AMD Radeon RX6600"},
        {"", ""},
    };
    for (const auto& c : cacCa) EXPECT_EQ(Chu::phuDe(QString::fromUtf8(c.ten)), QString::fromUtf8(c.ngan)) << c.ten;
}

TEST(TrangDoMayChu, LinkDescriptionAndDisplayLine) {
    NgonNguTam tam("en");
    // The current time is passed in as an argument, so the ages below are exact and do not depend
    // on how fast the test runs.
    const QDateTime bayGio = QDateTime::fromString(QStringLiteral("2026-12-16T10:00:00.000Z"), Qt::ISODateWithMs);
    // Ages and intervals are cut down, not rounded: 12900 ms reads 12 s, and 90 s reads 1 min. An
    // interval under a minute is raised to 1 min, and a report time in the future reads 0 s.
    // Without a report time the "sent" part is left out. The id shows its last four characters in
    // capitals.
    const struct {
        const char* ten;
        QDateTime guiLuc;
        int baoGiay;
        bool loiMang;
        const char* moTa;
    } cacCa[] = {
        {"no report yet", {}, 120, false, "Mac Studio · id 9ABC · reports to velmora every 2 min"},
        {"truncated age", bayGio.addMSecs(-12900), 60, false,
         "Mac Studio · id 9ABC · sent to velmora 12 s ago · reports to velmora every 1 min"},
        {"whole minutes", bayGio.addSecs(-1), 90, false,
         "Mac Studio · id 9ABC · sent to velmora 1 s ago · reports to velmora every 1 min"},
        {"an hour", {}, 3600, false, "Mac Studio · id 9ABC · reports to velmora every 60 min"},
        {"raised to a minute", {}, 30, false, "Mac Studio · id 9ABC · reports to velmora every 1 min"},
        {"clock set back", bayGio.addSecs(5), 120, false,
         "Mac Studio · id 9ABC · sent to velmora 0 s ago · reports to velmora every 2 min"},
        {"network error", bayGio.addSecs(-3), 120, true,
         "Mac Studio · id 9ABC · sent to velmora 3 s ago · reports to velmora every 2 min · ⚠ velmora returned 500"},
    };
    // The error text is passed in every case, so its absence from most rows shows that the flag
    // alone decides whether it appears.
    for (const auto& c : cacCa)
        EXPECT_EQ(TrangDoMay::moTaLienKet(QStringLiteral("Mac Studio"), QStringLiteral("0123456789abc"), c.guiLuc,
                                          bayGio, c.baoGiay, c.loiMang, QStringLiteral("velmora returned 500")),
                  QString::fromUtf8(c.moTa))
            << c.ten;

    EXPECT_EQ(TrangDoMay::dongBoDoc(QStringLiteral("10.0.0.5"), 3696, std::nullopt),
              QStringLiteral("A Brisnel Tevrik on the same network reads http://10.0.0.5:3696/do every 2 s"));
    EXPECT_EQ(TrangDoMay::dongBoDoc(QStringLiteral("10.0.0.5"), 40123, std::nullopt),
              QStringLiteral("A Brisnel Tevrik on the same network reads http://10.0.0.5:40123/do every 2 s"));
    // With no address known the host stays empty and the line is still built, with the server's
    // error added at the end.
    EXPECT_EQ(TrangDoMay::dongBoDoc(QString(), 3696, QStringLiteral("port busy")),
              QStringLiteral("A Brisnel Tevrik on the same network reads http://:3696/do every 2 s · ⚠ port busy"));
    // These functions look up the language at each call, so the same call changes its wording with
    // no page to rebuild.
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    EXPECT_EQ(TrangDoMay::moTaLienKet(QStringLiteral("Mac Studio"), QStringLiteral("0123456789ab"), {}, bayGio, 120,
                                      false, QString()),
              QStringLiteral("Mac Studio · mã 89AB · báo velmora mỗi 2 phút"));
}

TEST(TrangDoMayChu, UploadButtonRule) {
    const CauHinhMay coMon{false, {{"ram", "", "16 GB", ""}}};
    const CauHinhMay rong{false, {}};
    // The first row meets every condition: nothing running, a token, and an inventory with at
    // least one item. Each other row breaks exactly one of them.
    const struct {
        bool dangGui;
        bool coToken;
        std::optional<CauHinhMay> cauHinh;
        bool cho;
    } cacCa[] = {
        {false, true, coMon, true},         {true, true, coMon, false}, {false, false, coMon, false},
        {false, true, std::nullopt, false}, {false, true, rong, false},
    };
    for (const auto& c : cacCa) EXPECT_EQ(TrangDoMay::choGui(c.dangGui, c.coToken, c.cauHinh), c.cho);
}

TEST_F(TrangDoMayThu, UploadIsBusyUntilTheHubReturnsAndAFreshPageIsNot) {
    // The reply is held back for 300 ms so that the busy state can be seen; the 500 then takes the
    // failing path.
    fake.reply("POST", duongCauHinh, Reply::json(500, QJsonObject{}).after(300));
    taoDaDangNhap();
    ASSERT_TRUE(spinUntil([&] { return khay->cauHinh().has_value(); }));
    // Held by pointer so that the page can be destroyed later while an upload is still running.
    auto trang = std::make_unique<TrangDoMay>(boiCanh());
    datRong(*trang);
    ASSERT_TRUE(trang->nutGui()->isEnabled());
    trang->nutGui()->click();
    // Checked with no wait in between: the flag must be set within the click itself, or a fast
    // second click could start another upload.
    EXPECT_TRUE(trang->dangGui());
    EXPECT_FALSE(trang->nutGui()->isEnabled());
    // A second click while it runs does nothing.
    trang->guiCauHinh();
    trang->nutGui()->click();

    // A page built anew meanwhile starts idle.
    TrangDoMay lai(boiCanh());
    // The busy flag belongs to each page and not to the hub, so a new page starts with its button
    // enabled while the old page's upload still runs.
    EXPECT_FALSE(lai.dangGui());
    EXPECT_TRUE(lai.nutGui()->isEnabled());

    ASSERT_TRUE(spinUntil([&] { return !trang->dangGui(); }));
    EXPECT_TRUE(trang->nutGui()->isEnabled());
    EXPECT_EQ(fake.requests("POST", duongCauHinh).size(), 1);
    const QString loi = QStringLiteral("Không gửi được cấu hình, thử lại sau.");
    EXPECT_TRUE(trang->theCauHinh()->moTa()->chu().endsWith(QLatin1Char('\n') + loi));
    EXPECT_TRUE(moDiaChi->opened.isEmpty());

    // The page goes while an upload runs: the upload still ends and reports in the hub.
    fake.reply("POST", duongCauHinh, Reply::json(200, QJsonObject{{"soMon", 2}}).after(100));
    trang->nutGui()->click();
    // The page is destroyed before the reply, due after 100 ms, so the rest of the upload must run
    // in the hub without touching the page that started it.
    trang.reset();
    ASSERT_TRUE(spinUntil([&] { return khay->cauHinhTt() == Chu::cauHinhDaGui(2); }));
    // section from index 1 keeps everything after the first line break, which is the status. This
    // page did not start the upload, so it must have heard the result from the hub.
    EXPECT_EQ(lai.theCauHinh()->moTa()->chu().section(QLatin1Char('\n'), 1), Chu::cauHinhDaGui(2));
    EXPECT_EQ(moDiaChi->opened.last(), QUrl(fake.url() + QStringLiteral("/tai-khoan?muc=rigset&tuPc=1")));
}

TEST_F(TrangDoMayThu, LinkedTitleGainsTheNameWithTheFirstSnapshot) {
    // A failing account read gives a hub that holds a token but no snapshot. taoDaDangNhap would
    // not do here, as it waits for the snapshot.
    fake.reply("GET", QStringLiteral("/api/thiet-bi/tai-khoan"), Reply::json(500, QJsonObject{}));
    khaythu::ghiToken(khaythu::tokenMau);
    tao();
    TrangDoMay trang(boiCanh());
    datRong(trang);
    ASSERT_TRUE(trang.theLienKet()->isVisible());
    EXPECT_EQ(trang.theLienKet()->tieuDe()->chu(), QStringLiteral("Đã đăng nhập"));

    fake.reply("GET", QStringLiteral("/api/thiet-bi/tai-khoan"), Reply::json(200, thanhVien()));
    // Runs the read to its end, after which the page already on screen must have its new title.
    syncWait(khay->taiKhoan()->doc());
    EXPECT_EQ(trang.theLienKet()->tieuDe()->chu(), QStringLiteral("Đã đăng nhập · Linh"));
}

TEST_F(TrangDoMayThu, SwitchDrivesTheLoginItemAndDevicesOpensTheServicePage) {
    taoDaDangNhap();
    TrangDoMay trang(boiCanh());
    datRong(trang);
    // The first click turns the item on and the second turns it off. In the third the system still
    // waits for approval, so the item stays off and the switch has to fall back from the position
    // the click gave it.
    const struct {
        bool choDuyet;
        bool bat;
    } cacCa[] = {{false, true}, {false, false}, {true, false}};
    for (const auto& c : cacCa) {
        tuChay->awaitingApproval = c.choDuyet;
        trang.congTuChay()->click();
        EXPECT_EQ(khay->tuChay(), c.bat);
        EXPECT_EQ(trang.congTuChay()->bat(), c.bat);
        EXPECT_EQ(tuChay->isOn, c.bat);
    }

    trang.nutThietBi()->click();
    // Stops here if nothing was opened, because last() must not be called on an empty list.
    ASSERT_FALSE(moDiaChi->opened.isEmpty());
    EXPECT_EQ(moDiaChi->opened.last(), QUrl(fake.url() + QStringLiteral("/tai-khoan?muc=thiet-bi")));
}

TEST_F(TrangDoMayThu, TicksMoveTheTextsInPlace) {
    // The token and the account reply are set by hand, since taoDaDangNhap would build the hub
    // without this fixture's network and sensors.
    khaythu::ghiToken(khaythu::tokenMau);
    fake.reply("GET", QStringLiteral("/api/thiet-bi/tai-khoan"), Reply::json(200, thanhVien()));
    taoVoiMang();
    TrangDoMay trang(boiCanh());
    datRong(trang);
    ASSERT_TRUE(trang.dongSmc());
    EXPECT_TRUE(trang.dongSmc()->mo());
    EXPECT_TRUE(trang.dongSmc()->chu().startsWith(QStringLiteral("Không đọc được cảm biến nhiệt (SMC)")));
    // The child pointers are compared again at the end: the same widgets in the same order mean
    // that the ticks changed texts and visibility only.
    const QList<QWidget*> conTruoc = trang.findChildren<QWidget*>();
    const ChuVe* moTa = trang.theLienKet()->moTa();
    EXPECT_FALSE(moTa->chu().contains(QStringLiteral("cách đây")));
    ASSERT_NE(khay->web()->cong(), 0);
    EXPECT_TRUE(trang.dongBoDoc()->chu().contains(diaChiDoc("192.168.1.20")));

    // The first accepted report starts the age, which then grows with the ticks.
    chayDen(2);
    ASSERT_TRUE(khay->mayChu()->guiLuc().isValid());
    EXPECT_TRUE(moTa->chu().contains(QStringLiteral("gửi velmora cách đây 0 giây")));
    const QDateTime guiLuc = khay->mayChu()->guiLuc();
    // The age is measured on the real clock but the text moves only with a tick, so the loop first
    // lets a second pass and then ticks by hand until the line shows it.
    ASSERT_TRUE(spinUntil([&] {
        // A tick once a second has passed since the report.
        if (guiLuc.msecsTo(QDateTime::currentDateTimeUtc()) < 1000) return false;
        syncWait(khay->nhip());
        return moTa->chu().contains(QStringLiteral("gửi velmora cách đây 1 giây"));
    }));

    // The hub reads the address again for every fifth tick (the read may have started for the
    // next one already) and the line follows; a track comes in place on a fifth tick too.
    mangNha->replaceWith(QStringLiteral("wlan0"), QStringLiteral("10.0.0.7"));
    // Aims at the second fifth tick from now, because the read for the next one may already hold
    // the old address: from second 7 this gives (1 + 2) * 5 = 15, not 10.
    chayDen((khay->giay() / 5 + 2) * 5);
    ASSERT_TRUE(spinUntil([&] { return trang.dongBoDoc()->chu().contains(diaChiDoc("10.0.0.7")); }));
    EXPECT_FALSE(trang.dongNhac()->isVisible());
    {
        // The lock guards the track list against the hub's reads and ends with this block, before
        // the ticks that make the hub read it.
        const std::lock_guard k(nhac->mutex);
        nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Blue", "Yung Kai", true});
    }
    dongHo += std::chrono::seconds(6);  // the players are asked at most every 5 s
    // The next fifth tick is enough for the track, for example from second 15 to 20.
    chayDen((khay->giay() / 5 + 1) * 5);
    EXPECT_TRUE(trang.dongNhac()->isVisible());
    EXPECT_EQ(trang.dongNhac()->chu(), QStringLiteral("♪ Blue – Yung Kai"));
    EXPECT_EQ(trang.findChildren<QWidget*>(), conTruoc);
    EXPECT_EQ(trang.theLienKet()->moTa(), moTa);
}

}  // namespace
