// The overview page: what it shows signed out and signed in, the summary line's rules, and
// where its buttons lead.
#include <QPointer>
#include <QTest>
#include <cmath>
#include <limits>

#include "TrangSongThu.h"
#include "core/NgonNguTam.h"
#include "pages/Nhan.h"
#include "pages/NutDangNhap.h"
#include "pages/TaoTrang.h"
#include "pages/TrangDoMay.h"
#include "pages/TrangTongQuan.h"
#include "ui/AnhDaiDien.h"
#include "ui/CuaSoChinh.h"
#include "ui/CuaSoChinhView.h"
#include "ui/NutPhang.h"
#include "ui/ThanhDo.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"
#include "ui/ThanhTren.h"
#include "ui/VienPc.h"
#include "ui/VienSuKien.h"
#include "ui/VongDo.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QTemporaryDir>

using GiaoDien::CheDo;
using testsupport::spinUntil;
using testsupport::syncWait;

namespace {

// Builds the overview page on a hub of test doubles and checks its widgets, rendered pixels and
// the page it navigates to. The fixture adds nothing of its own: the hub, the fake service, the
// hand-moved clock and the page context come from its bases. Order matters in the tests: replies,
// a saved token or running apps are put in place first, then the hub is made, because boiCanh()
// hands out a plain pointer to it, and then the page is built and shown. After that, changes to
// the account, the link or the readings must reach the page in place. The last two tests put the
// page in a real main window, where navigation destroys it.
class TrangTongQuanThu : public trangthu::TrangSongThu {};

TEST_F(TrangTongQuanThu, RendersSignedOutAndSignedInInBothSchemesAndLanguages) {
    // The lambda gets one combination of sign-in state, language and scheme and builds a new page
    // for it. An ASSERT inside returns from the lambda only, not from the test around it.
    quaMoiCach([&](bool daDangNhap, bool vi, CheDo cs, const QString& ten) {
        TrangTongQuan trang(boiCanh());
        datRong(trang);
        const QImage anh = testsupport::veThu(trang, cs, QStringLiteral("trang-tong-quan-") + ten);
        EXPECT_GT(diemTieuDe(anh, cs), 20);

        // The header card is the highlighted one, tinted violet.
        const The* dau = trang.findChildren<The*>().first();
        // findChildren() follows the order of the child list, so first() is the header only while
        // no other card is created ahead of it. This assertion stops the colour check below from
        // sampling the wrong card.
        ASSERT_TRUE(dau->nhan());
        const QRect khungDau = kitthu::khungTrong(dau, &trang);
        EXPECT_TRUE(testsupport::gan(testsupport::diem(anh, khungDau.left() + 30, khungDau.top() + 4),
                                     The::mauNhan(cs == CheDo::sang), 8));
        // isVisible() also needs every ancestor to be shown, which datRong() sees to by calling
        // show(). On a page never shown this line would pass whatever the page decided.
        EXPECT_FALSE(trang.dongTevrikCu()->isVisible());

        // The live card and the tiles' column (button, row, card, column) share the row's width.
        const QRect song = kitthu::khungTrong(trang.theSong(), &trang);
        const QRect o = kitthu::khungTrong(trang.nutBang()->parentWidget()->parentWidget()->parentWidget(), &trang);
        EXPECT_EQ(song.left(), 0);
        // Two equal columns with a gap of 12 between them: (704 - 12) / 2 = 346, the same as 704 /
        // 2 - 6. One point either way is left for rounding.
        EXPECT_NEAR(song.width(), trangthu::rongTrang / 2 - 6, 1);
        // QRect::right() is left + width - 1, so a column that reaches the edge of a page 704 wide
        // ends at 703.
        EXPECT_EQ(o.right(), trangthu::rongTrang - 1);
        EXPECT_GT(song.top(), khungDau.bottom());
        for (const QWidget* v : {static_cast<QWidget*>(trang.vongGpu()), static_cast<QWidget*>(trang.vongCpu()),
                                 static_cast<QWidget*>(trang.thanhRam())})
            EXPECT_TRUE(song.contains(kitthu::khungTrong(v, &trang)));
        // Compared without waiting, so a ring on a newly built page must already stand at the
        // share for the current reading.
        EXPECT_EQ(trang.vongGpu()->phanDangVe(), VongDo::phanDay(khay->soDo()->gpuDo));
        EXPECT_EQ(trang.thanhRam()->dung(), khay->soDo()->ram);
        EXPECT_EQ(trang.nutVessa()->chu(), vi ? QStringLiteral("Mở") : QStringLiteral("Open"));

        // The two cards exclude each other: one is shown exactly when the other is hidden. The
        // shown one is then picked as the last card, so both meet the same position checks.
        EXPECT_EQ(trang.theDangNhap()->isVisible(), !daDangNhap);
        EXPECT_EQ(trang.theTaiKhoan()->isVisible(), daDangNhap);
        const QWidget* cuoi = daDangNhap ? static_cast<QWidget*>(trang.theTaiKhoan()) : trang.theDangNhap();
        const QRect khungCuoi = kitthu::khungTrong(cuoi, &trang);
        EXPECT_GT(khungCuoi.top(), o.bottom());
        EXPECT_LE(khungCuoi.bottom(), trang.height());
        if (daDangNhap) {
            EXPECT_EQ(trang.tenTaiKhoan()->chu(), QStringLiteral("Linh"));
            EXPECT_EQ(trang.dongTomTat()->chu(), vi ? QStringLiteral("Hạng #12 · Level 7 · 250 KC · 3 chưa đọc")
                                                    : QStringLiteral("Rank #12 · Level 7 · 250 KC · 3 unread"));
            // The downloaded picture fills the avatar.
            const QPoint tam = kitthu::khungTrong(trang.anhDaiDien(), &trang).center();
            EXPECT_TRUE(testsupport::gan(testsupport::diem(anh, tam.x(), tam.y()), mauAnh, 6));
            EXPECT_EQ(trang.nutTaiKhoan()->chu(), vi ? QStringLiteral("Tài khoản") : QStringLiteral("Account"));
        } else {
            EXPECT_TRUE(trang.nutDangNhap()->chinh());
            EXPECT_EQ(trang.nutDangNhap()->chu(),
                      vi ? QStringLiteral("Đăng nhập Velmora") : QStringLiteral("Sign in to Velmora"));
            const QRect nut = kitthu::khungTrong(trang.nutDangNhap(), &trang);
            // The button keeps at least 16 clear of the page's right edge: 704 - 16 = 688.
            EXPECT_LE(nut.right(), trangthu::rongTrang - 16);
        }
    });
}

// tomTat() is static and needs only a ThongTin, so no hub or page is made here. A part whose value
// is missing or can't be written as a whole number is left out together with its separator, while
// an unread count of 0 is still written.
TEST(TrangTongQuanTomTat, SummaryLineRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double vc = std::numeric_limits<double>::infinity();
    struct Ca {
        const char* ten;
        std::optional<ThongTin::Hang> hang;
        std::optional<ThongTin::Level> level;
        std::optional<double> kc;
        std::optional<qint64> chuaDoc;
        const char* en;
        const char* vi;
    };
    // Gems are cut toward zero, not rounded: 250.8 gives 250, -7.9 gives -7, and -0.5 gives 0
    // without a minus sign. The account page differs, as TrangTaiKhoan::so() rounds and groups the
    // digits. 2^63 is the first double past the largest qint64, 2^63 - 1, so it marks the exact
    // edge at which the part must drop out; converting it to qint64 would be undefined behaviour.
    const Ca cacCa[] = {
        {"all parts", ThongTin::Hang{12, 500}, ThongTin::Level{7, 0}, 250.8, 3,
         "Rank #12 · Level 7 · 250 KC · 3 unread", "Hạng #12 · Level 7 · 250 KC · 3 chưa đọc"},
        {"unread alone", {}, {}, {}, 0, "0 unread", "0 chưa đọc"},
        {"gems truncate down", {}, {}, 99.9, 1, "99 KC · 1 unread", "99 KC · 1 chưa đọc"},
        {"small negative gems", {}, {}, -0.5, 1, "0 KC · 1 unread", "0 KC · 1 chưa đọc"},
        {"negative gems", {}, {}, -7.9, 1, "-7 KC · 1 unread", "-7 KC · 1 chưa đọc"},
        {"gems not a number", ThongTin::Hang{3, 500}, {}, nan, 2, "Rank #3 · 2 unread", "Hạng #3 · 2 chưa đọc"},
        {"gems infinite", {}, ThongTin::Level{1, 0}, vc, 2, "Level 1 · 2 unread", "Level 1 · 2 chưa đọc"},
        {"gems too large", {}, {}, 1e30, 2, "2 unread", "2 chưa đọc"},
        {"gems at 2^63", {}, {}, 9223372036854775808.0, 2, "2 unread", "2 chưa đọc"},
        {"no thousands separator", ThongTin::Hang{12345, 99999}, ThongTin::Level{1000, 0}, 1234567.0, 1234,
         "Rank #12345 · Level 1000 · 1234567 KC · 1234 unread",
         "Hạng #12345 · Level 1000 · 1234567 KC · 1234 chưa đọc"},
        // Counts the service sent below zero are missing, and their parts left out.
        {"missing counts", ThongTin::Hang{std::nullopt, 500}, ThongTin::Level{std::nullopt, 0}, 5.0, std::nullopt,
         "5 KC", "5 KC"},
        {"missing unread count", ThongTin::Hang{4, 500}, {}, {}, std::nullopt, "Rank #4", "Hạng #4"},
    };
    NgonNguTam tam("en");
    for (const Ca& c : cacCa) {
        SCOPED_TRACE(c.ten);
        ThongTin tt;
        tt.hang = c.hang;
        tt.level = c.level;
        tt.kc = c.kc;
        tt.chuaDoc = c.chuaDoc;
        NgonNgu::datCaiDat(QStringLiteral("en"));
        EXPECT_EQ(TrangTongQuan::tomTat(tt), QString::fromUtf8(c.en));
        // The same snapshot is formatted again under the other language: tomTat() reads the
        // interface language at each call, and nothing in the ThongTin depends on it.
        NgonNgu::datCaiDat(QStringLiteral("vi"));
        EXPECT_EQ(TrangTongQuan::tomTat(tt), QString::fromUtf8(c.vi));
    }
}

TEST_F(TrangTongQuanThu, OlderAgentLineOnlyWhenOneWasClosedAtThisLaunch) {
    RunningApp cu;
    cu.pid = 4242;
    cu.bundleId = QString::fromLatin1(Khay::tevrikAgentId);
    // The older agent has to be in the list of running apps before tao(), since the line is about
    // one closed while the hub starts.
    ungDung->apps.append(cu);
    tao();
    // The closing finishes some time after tao() returns. The page is built only after that, so
    // the checks below concern its first state, not a later update.
    ASSERT_TRUE(spinUntil([&] { return khay->daDongTevrikCu(); }));
    TrangTongQuan trang(boiCanh());
    datRong(trang);
    EXPECT_TRUE(trang.dongTevrikCu()->isVisible());
    EXPECT_TRUE(trang.dongTevrikCu()->mo());
    EXPECT_TRUE(trang.dongTevrikCu()->chu().startsWith(QStringLiteral("Đã đóng Brisnel Tevrik Agent cũ")));
}

TEST_F(TrangTongQuanThu, CardsAndTilesLeadWhereTheySay) {
    tao();
    TrangTongQuan trang(boiCanh());
    datRong(trang);
    // Each row pairs one real input with the page it must lead to. No window listens to the
    // navigation here, so the same page object stays alive through all the rows.
    const struct {
        std::function<void()> bam;
        Trang trang;
    } cacCa[] = {
        {[&] { QTest::mouseClick(trang.theSong(), Qt::LeftButton, {}, QPoint(8, 8)); }, Trang::doMay},
        // A click on a ring inside the card counts as a click on the card.
        {[&] { QTest::mouseClick(trang.vongCpu(), Qt::LeftButton, {}, trang.vongCpu()->rect().center()); },
         Trang::doMay},
        {[&] { trang.nutDich()->click(); }, Trang::dich},
        {[&] { trang.nutBang()->click(); }, Trang::bang},
    };
    for (const auto& b : cacCa) {
        // Going back first keeps a row from passing on the result of the one before. The first two
        // rows both lead to Trang::doMay, so a dead click on the ring would otherwise go
        // unnoticed.
        dh.datTrang(Trang::tongQuan);
        b.bam();
        EXPECT_EQ(dh.trang(), b.trang);
    }

    // The assistant tile toggles the panel and leaves the page; a second press within 0.4 s does
    // nothing.
    dh.datTrang(Trang::tongQuan);
    trang.nutVessa()->click();
    ASSERT_TRUE(vessa);
    EXPECT_TRUE(vessa->hien);
    // The test clock has not moved since the first press, so this one falls within the 0.4 s and
    // must be ignored.
    trang.nutVessa()->click();
    EXPECT_TRUE(vessa->hien);
    // The clock is moved by hand to 401 ms, just past the limit, so the test need not really wait.
    dongHo += std::chrono::milliseconds(401);
    trang.nutVessa()->click();
    EXPECT_FALSE(vessa->hien);
    // The counts show what the visible flag can't: had the second press closed and reopened the
    // panel, the flag would read the same, but there would be two openings.
    EXPECT_EQ(vessa->moLan, 1);
    EXPECT_EQ(vessa->dongLan, 1);
    EXPECT_EQ(dh.trang(), Trang::tongQuan);
}

TEST_F(TrangTongQuanThu, SignInShowsTheAccountPageBeforeTheServiceAnswers) {
    // The answer is held back for 200 ms, so the checks right after the click see the page while
    // the service has not answered yet.
    fake.reply("POST", QStringLiteral("/api/thiet-bi/xin-ma"),
               Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}).after(200));
    tao();
    TrangTongQuan trang(boiCanh());
    datRong(trang);
    QStringList trangLuc;
    // Connected before the click, this notes at each page change how many pairing requests the
    // service has received. The single entry "0" expected below proves both that the page changed
    // once and that it did so before the request.
    QObject::connect(&dh, &DieuHuong::trangDoi, [&] {
        trangLuc << QString::number(fake.requests("POST", QStringLiteral("/api/thiet-bi/xin-ma")).size());
    });
    trang.nutDangNhap()->click();
    EXPECT_EQ(dh.trang(), Trang::taiKhoan);
    // The page had switched before the pairing request went out.
    EXPECT_EQ(trangLuc, QStringList{QStringLiteral("0")});
    ASSERT_TRUE(spinUntil([&] { return khay->taiKhoan()->dangCho(); }));
    ASSERT_FALSE(moDiaChi->opened.isEmpty());
    EXPECT_EQ(moDiaChi->opened.last(), QUrl(khay->mayChu()->linkGhep()));
}

TEST_F(TrangTongQuanThu, AccountSectionFollowsTheLinkInPlace) {
    // Linked, but the first read fails: neither card.
    fake.reply("GET", duongTaiKhoan, Reply::json(500, QJsonObject{}));
    // The token is written before tao(), so the hub starts out linked. With the read answered by
    // 500 there is a link but no snapshot, the state in which neither card fits.
    khaythu::ghiToken(khaythu::tokenMau);
    tao();
    TrangTongQuan trang(boiCanh());
    datRong(trang);
    // Taken while both cards are hidden. The comparison near the end thus proves that they already
    // existed and were only shown and hidden, never rebuilt.
    const QList<QWidget*> conTruoc = trang.findChildren<QWidget*>();
    EXPECT_FALSE(trang.theDangNhap()->isVisible());
    EXPECT_FALSE(trang.theTaiKhoan()->isVisible());

    QJsonObject tt = thanhVien();
    // Without a rank, and with gems too large for a whole number, two parts fall out of the line,
    // leaving the level and the unread count.
    tt.remove("hang");
    tt.insert("kc", 1e30);
    fake.reply("GET", duongTaiKhoan, Reply::json(200, tt));
    syncWait(khay->taiKhoan()->doc());
    EXPECT_TRUE(trang.theTaiKhoan()->isVisible());
    EXPECT_EQ(trang.dongTomTat()->chu(), QStringLiteral("Level 7 · 3 chưa đọc"));

    // The link goes while the snapshot is still held: the invitation, not the old account.
    khay->mayChu()->goGhep();
    // The snapshot must still be held here, or the next two checks would not show that the page
    // goes by the link rather than by the snapshot.
    ASSERT_TRUE(khay->taiKhoan()->moi());
    EXPECT_TRUE(trang.theDangNhap()->isVisible());
    EXPECT_FALSE(trang.theTaiKhoan()->isVisible());

    fake.reply("POST", QStringLiteral("/api/thiet-bi/go"), Reply::json(200, QJsonObject{}));
    // A full sign-out follows the bare loss of the link, and the card already on show must stay.
    syncWait(khay->taiKhoan()->dangXuat());
    EXPECT_TRUE(trang.theDangNhap()->isVisible());
    EXPECT_FALSE(trang.theTaiKhoan()->isVisible());
    // The same widgets all along.
    EXPECT_EQ(trang.findChildren<QWidget*>(), conTruoc);

    // A reading fills the meters in place.
    chayDen(2);
    // The reading is optional, so the test stops here rather than dereference an empty one below.
    // The page is signed out by now, which shows that the meters don't depend on the account.
    ASSERT_TRUE(khay->soDo());
    EXPECT_EQ(trang.vongGpu()->doC(), khay->soDo()->gpuDo);
    EXPECT_EQ(trang.vongCpu()->tai(), khay->soDo()->cpuTai);
    EXPECT_EQ(trang.thanhRam()->dung(), khay->soDo()->ram);
    EXPECT_EQ(trang.thanhRam()->tong(), khay->soDo()->ramTong);
    EXPECT_TRUE(trang.vongGpu()->tenPhu().isEmpty());
}

// In the main window: the overview's buttons replace the very page they sit on.
TEST_F(TrangTongQuanThu, InTheWindowItsButtonsReplaceThePage) {
    fake.reply("POST", QStringLiteral("/api/thiet-bi/xin-ma"), Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}));
    tao();
    CuaSoChinhView cuaSo(*khay, dh, false);
    const BoiCanhTrang bc = boiCanh();
    // The factory keeps its own copy of the context. bc is declared after the window and so
    // destroyed before it, and a captured reference would dangle during the window's destruction.
    cuaSo.datTaoTrang([bc](Trang t, QWidget* chua) { return taoTrang(t, bc, chua); });
    cuaSo.setAttribute(Qt::WA_DontShowOnScreen);
    cuaSo.resize(980, 700);
    cuaSo.show();

    // A QPointer turns null when its object is destroyed, which is how the test sees that the old
    // page is really gone and not just hidden.
    QPointer<TrangTongQuan> tongQuan = qobject_cast<TrangTongQuan*>(cuaSo.trangHien());
    ASSERT_TRUE(tongQuan);
    // The old page goes once the click's event has returned.
    const auto xoaCho = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    QTest::mouseClick(tongQuan->theSong(), Qt::LeftButton, {}, QPoint(8, 8));
    // No event loop runs between these statements, so a page waiting for its deferred deletion
    // would live on until the delete events are sent by hand.
    xoaCho();
    EXPECT_FALSE(tongQuan);
    ASSERT_TRUE(qobject_cast<TrangDoMay*>(cuaSo.trangHien()));

    dh.datTrang(Trang::tongQuan);
    tongQuan = qobject_cast<TrangTongQuan*>(cuaSo.trangHien());
    ASSERT_TRUE(tongQuan);
    // The click handler belongs to a page that is replaced during the handler's own call, so the
    // page has to outlive the click and may go only afterwards.
    tongQuan->nutDangNhap()->click();
    EXPECT_EQ(dh.trang(), Trang::taiKhoan);
    xoaCho();
    EXPECT_FALSE(tongQuan);
    // The sign-in outlives the page it was started from.
    ASSERT_TRUE(spinUntil([&] { return khay->taiKhoan()->dangCho(); }));
}

// In the main window at its smallest and its first size, over the overview, an event name of
// ordinary length and one as long as the service may send (with spaces and without) gives up
// its end: the pill shows its own words, the state and the time left, whole, in both languages.
TEST_F(TrangTongQuanThu, TheEventPillKeepsTheStateAndTimeLeftWhateverTheName) {
    // Seconds from now, negative for the past, as UTC text in the form the account answer carries.
    const auto luc = [](qint64 giay) { return QDateTime::currentDateTimeUtc().addSecs(giay).toString(Qt::ISODate); };
    // Half an hour past the countdown shown, so it reads the same while the test runs.
    const qint64 bossDong = 43 * 86400 + 23 * 3600 + 1800, suKienLuc = 2 * 86400 + 5 * 3600 + 1800;
    // One kind of pill text: truoc, then the event's name, then sauVi or sauEn by language. Only
    // the name may be shortened. The answer is built by a function so that its times are taken
    // when the case runs, not when the table is made; earlier cases would otherwise eat into the
    // half-hour margin.
    struct Loai {
        const char* ten;
        std::function<QJsonObject(const QString&)> tin;
        const char* truoc;
        const char* sauVi;
        const char* sauEn;
    };
    const Loai cacLoai[] = {
        {"boss-mo",
         [&](const QString& ten) {
             QJsonObject o = thanhVien();
             // Opened ten minutes ago, so the time left counts to the closing.
             o["boss"] = QJsonObject{{"ten", ten}, {"dangMo", true}, {"moLuc", luc(-600)}, {"dongLuc", luc(bossDong)}};
             return o;
         },
         "Boss ", " đang mở · còn 43d 23h", " is open · 43d 23h left"},
        {"boss-sap-mo",
         [&](const QString& ten) {
             QJsonObject o = thanhVien();
             // Not open yet, so the countdown runs to the opening. The closing lies an hour later,
             // so counting to it by mistake would show 2d 6h instead of 2d 5h.
             o["boss"] = QJsonObject{
                 {"ten", ten}, {"dangMo", false}, {"moLuc", luc(suKienLuc)}, {"dongLuc", luc(suKienLuc + 3600)}};
             return o;
         },
         "Boss ", " · còn 2d 5h", " · in 2d 5h"},
        {"su-kien",
         [&](const QString& ten) {
             QJsonObject o = thanhVien();
             o["sapToi"] = QJsonArray{QJsonObject{{"ten", ten}, {"luc", luc(suKienLuc)}}};
             return o;
         },
         "", " · còn 2d 5h", " · in 2d 5h"},
        {"dang-dien",
         [&](const QString& ten) {
             QJsonObject o = thanhVien();
             // Begun a minute ago: the event stays in the pill, with words in place of a
             // countdown.
             o["sapToi"] = QJsonArray{QJsonObject{{"ten", ten}, {"luc", luc(-60)}}};
             return o;
         },
         "", " · đang diễn ra", " · happening now"},
    };
    const struct {
        const char* ten;
        QString chu;
    } cacTen[] = {
        {"69", QStringLiteral("Rồng Lửa Thượng Cổ của Vực Sâu Vô Tận — Sự kiện Mùa Đông 2026 (Hard)")},
        // The service's names are cut to what a line can show; these are that long.
        {"dai-co-cach", QStringLiteral("Rồng Lửa Thượng Cổ ").repeated(500)},
        {"dai-lien", QString(10000, QLatin1Char('W'))},
    };
    // The cases rendered, in both schemes, to look at.
    const QStringList ve{QStringLiteral("boss-mo-69"), QStringLiteral("boss-mo-dai-lien"),
                         QStringLiteral("su-kien-dai-co-cach")};
    // The width check below holds only while the pill draws its text in this same font.
    const QFontMetricsF fm(GiaoDien::font(12));
    QTemporaryDir thuMuc;
    for (const Loai& loai : cacLoai) {
        for (const auto& ten : cacTen) {
            // The previous case's window, which refers to the hub, has already left its scope, so
            // the hub can be replaced by one that reads this case's answer.
            khay.reset();
            taoDaDangNhap(loai.tin(ten.chu));
            CuaSoChinh::TuyChon tc;
            tc.fileLuu = thuMuc.filePath("cua-so.ini");
            CuaSoChinh w(*khay, dh, tc);
            cheDo.ganVao(&w);
            w.view()->datTaoTrang(nhaMayTrang(*khay, boiCanh()));
            w.show();
            for (const char* ngon : {"vi", "en"}) {
                NgonNgu::datCaiDat(QString::fromLatin1(ngon));
                dh.tangLan();
                for (const QSize co : {QSize(900, 540), QSize(1080, 640)}) {
                    w.resize(co);
                    ASSERT_TRUE(spinUntil([&] { return w.size() == co; }));
                    // Laying out a parent can post new layout requests for its children, so one
                    // round may leave the pill with its old width. The second round settles them
                    // before anything is measured.
                    for (int i = 0; i < 2; ++i) {
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                        QCoreApplication::processEvents();
                    }
                    const QString cach = QStringLiteral("%1-%2-%3-%4x%5")
                                             .arg(QLatin1String(loai.ten), QLatin1String(ten.ten), QLatin1String(ngon))
                                             .arg(co.width())
                                             .arg(co.height());
                    SCOPED_TRACE(cach.toStdString());
                    ThanhTren* tt = w.view()->thanhTren();
                    const VienSuKien* sk = tt->vienSuKien();
                    ASSERT_TRUE(sk->isVisible());
                    EXPECT_LE(sk->geometry().right(), tt->vienPc()->x());
                    const QString hien = sk->chuHien();
                    // The string_view makes this a comparison of text; two plain char pointers
                    // would be compared by address.
                    const QString sau = QString::fromUtf8(ngon == std::string_view("vi") ? loai.sauVi : loai.sauEn);
                    const QString truoc = QString::fromUtf8(loai.truoc);
                    EXPECT_TRUE(hien.startsWith(truoc)) << hien.toStdString();
                    EXPECT_TRUE(hien.endsWith(sau)) << hien.toStdString();
                    // Some of the name shows, with the ellipsis where it was cut; and the whole line
                    // fits, so nothing more is cut as it is drawn.
                    EXPECT_GE(hien.size() - truoc.size() - sau.size(), 5) << hien.toStdString();
                    // A name that fits whole needs no ellipsis. For a cut one, the ending is taken
                    // off first, so the character checked is the last one before the state: "…" in
                    // "… đang mở · còn 43d 23h".
                    if (hien != sk->chu()) {
                        EXPECT_TRUE(hien.chopped(sau.size()).endsWith(QChar(0x2026))) << hien.toStdString();
                    }
                    // Text widths are fractional while the frame may be whole points, so half a
                    // point of slack is allowed.
                    EXPECT_LE(fm.horizontalAdvance(hien), sk->khungChu().width() + 0.5) << hien.toStdString();
                    // The key leaves out language and size, so each listed case is drawn in 2
                    // languages, 2 sizes and 2 schemes, 8 renders in all. The full name in cach
                    // keeps languages and sizes apart.
                    if (ve.contains(QLatin1String(loai.ten) + QLatin1Char('-') + QLatin1String(ten.ten)))
                        for (const CheDo cs : {CheDo::sang, CheDo::toi})
                            testsupport::veThu(w, cs, QStringLiteral("cua-so-vien-su-kien-") + cach);
                }
            }
        }
    }
}

}  // namespace
