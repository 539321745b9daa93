// The account page: its states drawn in place from the account model and the service client,
// its buttons' effects through the real model against the fake service, and the sections'
// figures and formats.
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "TrangSongThu.h"
#include "core/Chu.h"
#include "pages/ChiSo.h"
#include "pages/HoSoGame.h"
#include "pages/MucThongBao.h"
#include "pages/Nhan.h"
#include "pages/DsThongBao.h"
#include "pages/TaoTrang.h"
#include "pages/ThanhGame.h"
#include "pages/TrangTaiKhoan.h"
#include "ui/AnhDaiDien.h"
#include "ui/ChuVe.h"
#include "ui/CongTac.h"
#include "ui/NutPhang.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"
#include "ui/TieuDeNho.h"

using GiaoDien::CheDo;
using testsupport::spinUntil;
using testsupport::syncWait;

namespace {

const QString duongXin = QStringLiteral("/api/thiet-bi/xin-ma");
const QString duongGo = QStringLiteral("/api/thiet-bi/go");
const QString duongHoSo = QStringLiteral("/api/thiet-bi/ho-so");

ThongTin::ThongBao tin(const QString& id, std::optional<QString> link = std::nullopt) {
    return {id, QStringLiteral("Tin ") + id, QStringLiteral("2026-03-04T05:06:07Z"), std::move(link)};
}

// A full snapshot: rank, level, gems, a profile with two games and two notifications.
ThongTin thongTinDu() {
    ThongTin t;
    t.ten = QStringLiteral("Minh Anh");
    t.handle = QStringLiteral("minh");
    t.hang = ThongTin::Hang{3, 5000};
    t.level = ThongTin::Level{12, 40};
    t.kc = 1234567.5;
    t.chuaDoc = 2;
    t.thongBao = {tin("a"), tin("b", QStringLiteral("/su-kien/12"))};
    ThongTin::HoSo h;
    h.ngay = 30;
    h.tongPhut = 150;
    h.theoGame = {{QStringLiteral("Elden Ring"), 120, 4, std::nullopt}, {QStringLiteral("Hades"), 30, 1, std::nullopt}};
    t.hoSo = h;
    return t;
}

// The member's avatar, found again in renders.
const QColor mauAnhTk(20, 160, 90);

class TrangTaiKhoanThu : public trangthu::TrangSongThu {
protected:
    TaiKhoan* tk() const { return khay->taiKhoan(); }
    MayChu* mc() const { return khay->mayChu(); }

    void SetUp() override {
        TrangSongThu::SetUp();
        fake.reply("POST", duongGo, Reply::json(200, QJsonObject{}));
        phucVuAnh(mauAnhTk);
    }

    // Links this computer as the older agent would (a token in the shared file) and reads the
    // account now.
    void lienKet() {
        khaythu::ghiToken(khaythu::tokenMau);
        mc()->napLaiToken();
        ASSERT_TRUE(mc()->coToken());
        syncWait(tk()->doc());
    }

    // A hub linked to the account `t`, already read, and the page for it laid out in `ngon`.
    std::unique_ptr<TrangTaiKhoan> trangDaVao(const ThongTin& t = thongTinDu(), const QString& ngon = "vi") {
        traLoi(t);
        tao();
        lienKet();
        NgonNgu::datCaiDat(ngon);
        auto trang = std::make_unique<TrangTaiKhoan>(boiCanh());
        datRong(*trang);
        return trang;
    }

    // Clicks the sign-in button and waits for the model's sign-in to return.
    void bamDangNhap(TrangTaiKhoan& trang) {
        trang.nutDangNhap()->click();
        ASSERT_TRUE(spinUntil([&] { return !trang.dangNhap(); }));
    }

    static QPushButton* nutHop(QMessageBox* hop, QMessageBox::ButtonRole vaiTro) {
        for (QAbstractButton* b : hop->buttons())
            if (hop->buttonRole(b) == vaiTro) return qobject_cast<QPushButton*>(b);
        return nullptr;
    }

    // The page's visible sections, top to bottom, each 12 below the one before and inside the page.
    static void kiemCot(TrangTaiKhoan& trang) {
        int truoc = -1;
        for (QObject* o : trang.children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || !w->isVisibleTo(&trang)) continue;
            if (truoc >= 0) {
                EXPECT_EQ(w->y(), truoc + 12) << w->metaObject()->className();
            }
            EXPECT_EQ(w->x(), 0);
            EXPECT_LE(w->geometry().bottom(), trang.height());
            EXPECT_GE(w->height(),
                      w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->minimumSizeHint().height());
            truoc = w->geometry().bottom() + 1;
        }
    }
};

// Signed out, waiting for the code, signed in: one page follows the model through all three in
// place, in both schemes and both languages.
TEST_F(TrangTaiKhoanThu, RendersEveryStateInPlaceInBothSchemesAndLanguages) {
    fake.reply("POST", duongXin, Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}));
    traLoi(thongTinDu());
    tao();
    for (const QString& ngon : {QStringLiteral("vi"), QStringLiteral("en")}) {
        SCOPED_TRACE(ngon.toStdString());
        NgonNgu::datCaiDat(ngon);
        if (mc()->coToken()) syncWait(tk()->dangXuat());
        TrangTaiKhoan trang(boiCanh());
        const QList<QWidget*> banDau = trang.findChildren<QWidget*>();
        const auto ve = [&](const char* trangThai) {
            datRong(trang);
            kiemCot(trang);
            for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
                const QImage anh = testsupport::veThu(
                    trang, cs, QStringLiteral("trang-tai-khoan-%1-%2").arg(QLatin1String(trangThai), ngon));
                // The title in the main text colour at the top left.
                EXPECT_GT(diemTieuDe(anh, cs), 20);
                if (trang.theDau()->isVisibleTo(&trang)) {
                    // The avatar shows the member's picture.
                    const QPoint tam = kitthu::khungTrong(trang.anhDaiDien(), &trang).center();
                    EXPECT_TRUE(testsupport::gan(testsupport::diem(anh, tam.x(), tam.y()), mauAnhTk, 6));
                    // The bars: the longest game fills its track, the one at a quarter of it
                    // stops there.
                    const auto& dong = trang.hoSo()->dong();
                    const QRect t0 = kitthu::khungTrong(dong[0].thanh, &trang);
                    const QRect t1 = kitthu::khungTrong(dong[1].thanh, &trang);
                    EXPECT_EQ(t0.left(), t1.left());
                    EXPECT_EQ(t0.width(), t1.width());
                    const qreal y0 = t0.center().y() + 0.5, y1 = t1.center().y() + 0.5;
                    const qreal quarter = t1.left() + t1.width() / 4.0;
                    const QColor ranh = testsupport::diem(anh, t1.right() - 3, y1);
                    EXPECT_FALSE(testsupport::gan(testsupport::diem(anh, t0.right() - 3, y0), ranh, 30));
                    EXPECT_FALSE(testsupport::gan(testsupport::diem(anh, quarter - 3, y1), ranh, 30));
                    EXPECT_TRUE(testsupport::gan(testsupport::diem(anh, quarter + 4, y1), ranh, 4));
                } else {
                    // The primary button carries the brand gradient from its left end.
                    NutPhang* chinh = trang.theDangNhap()->isVisibleTo(&trang) ? trang.nutDangNhap() : trang.nutMoLai();
                    const QRect k = kitthu::khungTrong(chinh, &trang);
                    EXPECT_TRUE(
                        testsupport::gan(testsupport::diem(anh, k.left() + 5, k.center().y()), GiaoDien::g1, 25));
                }
            }
        };
        EXPECT_TRUE(trang.theDangNhap()->isVisibleTo(&trang));
        EXPECT_FALSE(trang.theDau()->isVisibleTo(&trang));
        ve("chua-vao");

        bamDangNhap(trang);
        ASSERT_TRUE(tk()->dangCho());
        EXPECT_FALSE(trang.theDangNhap()->isVisibleTo(&trang));
        EXPECT_TRUE(trang.theCho()->isVisibleTo(&trang));
        EXPECT_EQ(trang.theCho()->moTa()->chu(), Chu::tkDangChoMoTa(QStringLiteral("A1B2C3")));
        EXPECT_TRUE(trang.giaiThich()->isVisibleTo(&trang));
        ve("dang-cho");

        // Linked while the wait still runs: the link decides.
        lienKet();
        ASSERT_FALSE(tk()->anh().isNull());
        EXPECT_TRUE(tk()->dangCho());
        EXPECT_FALSE(trang.theCho()->isVisibleTo(&trang));
        EXPECT_FALSE(trang.giaiThich()->isVisibleTo(&trang));
        EXPECT_TRUE(trang.theDau()->isVisibleTo(&trang));
        EXPECT_TRUE(trang.hoSo()->isVisibleTo(&trang));
        EXPECT_TRUE(trang.thongBao()->isVisibleTo(&trang));
        EXPECT_EQ(trang.ten()->chu(), QStringLiteral("Minh Anh"));
        ve("da-vao");

        // Nothing was built anew on the way, and a read of the same account changes nothing.
        for (QWidget* w : banDau) EXPECT_TRUE(trang.findChildren<QWidget*>().contains(w));
        const QList<QWidget*> daVao = trang.findChildren<QWidget*>();
        syncWait(tk()->doc());
        EXPECT_EQ(trang.findChildren<QWidget*>(), daVao);

        // Counts the service sent below zero show as missing.
        ThongTin am = thongTinDu();
        am.hang->thu.reset();
        am.level->level.reset();
        am.chuaDoc.reset();
        am.hoSo->ngay.reset();
        am.hoSo->tongPhut.reset();
        traLoi(am);
        syncWait(tk()->doc());
        ve("dem-am");
        traLoi(thongTinDu());
    }
}

// The header's figures for snapshots that lack parts, updated in place on each read.
TEST_F(TrangTaiKhoanThu, HeaderShowsWhatTheSnapshotHoldsAndDashesForTheRest) {
    tao();
    TrangTaiKhoan trang(boiCanh());
    const QString tenMay = mc()->tenMay();

    // Linked, but the read failed: no snapshot yet.
    fake.reply("GET", duongTaiKhoan, Reply::json(500, QJsonObject{}));
    lienKet();
    ASSERT_FALSE(tk()->moi());
    EXPECT_TRUE(trang.theDau()->isVisibleTo(&trang));
    EXPECT_EQ(trang.ten()->chu(), QStringLiteral("…"));
    EXPECT_EQ(trang.dongHai()->chu(), tenMay);
    for (const ChiSo* c : trang.chiSo()) EXPECT_EQ(c->giaTri(), QStringLiteral("—"));
    EXPECT_FALSE(trang.hoSo()->isVisibleTo(&trang));
    EXPECT_FALSE(trang.thongBao()->isVisibleTo(&trang));
    EXPECT_TRUE(trang.hangNut()->isVisibleTo(&trang));
    EXPECT_TRUE(trang.nutHoSo()->isEnabled() && trang.nutVelmora()->isEnabled() && trang.nutDangXuat()->isEnabled());
    // The model's error text under the action row, in orange.
    EXPECT_TRUE(trang.dongLoi()->isVisibleTo(&trang));
    EXPECT_EQ(trang.dongLoi()->chu(), *tk()->loi());
    EXPECT_EQ(trang.dongLoi()->mauHienTai(), GiaoDien::cam);
    // Without a picture or a name the avatar shows the person symbol on the brand gradient.
    datRong(trang);
    const QImage anh = testsupport::veThu(trang, CheDo::sang, QStringLiteral("trang-tai-khoan-chua-doc"));
    const QRect o = kitthu::khungTrong(trang.anhDaiDien(), &trang);
    EXPECT_GT(testsupport::diem(anh, o.left() + 20, o.top() + 20).alpha(), 250);
    EXPECT_GT(kitthu::soDiemTrong(anh, o.adjusted(30, 30, -30, -30), Qt::white, 10), 20);

    const auto bo = [](auto sua) {
        ThongTin t = thongTinDu();
        sua(t);
        return t;
    };
    const struct {
        const char* ten;
        ThongTin t;
        QString dongHai;
        QStringList so;  // rank, level, gems, unread
    } cacCa[] = {
        {"full", thongTinDu(), "@minh", {"#3", "12", "1234568", "2"}},
        {"nothing optional",
         bo([](ThongTin& t) {
             t.hang.reset();
             t.level.reset();
             t.kc.reset();
             t.chuaDoc = 0;
             t.handle.clear();
         }),
         tenMay,
         {"—", "—", "—", "0"}},
        {"no rank", bo([](ThongTin& t) { t.hang.reset(); }), "@minh", {"—", "12", "1234568", "2"}},
        {"no level", bo([](ThongTin& t) { t.level.reset(); }), "@minh", {"#3", "—", "1234568", "2"}},
        {"no gems", bo([](ThongTin& t) { t.kc.reset(); }), "@minh", {"#3", "12", "—", "2"}},
        {"gems 0", bo([](ThongTin& t) { t.kc = 0; }), "@minh", {"#3", "12", "0", "2"}},
        // Counts the service sent below zero are missing, never "#-1" or "-5".
        {"negative counts",
         bo([](ThongTin& t) {
             t.hang->thu.reset();
             t.level->level.reset();
             t.chuaDoc.reset();
         }),
         "@minh",
         {"—", "—", "1234568", "—"}},
    };
    for (const auto& h : cacCa) {
        SCOPED_TRACE(h.ten);
        traLoi(h.t);
        syncWait(tk()->doc());
        EXPECT_EQ(trang.ten()->chu(), h.t.ten);
        EXPECT_EQ(trang.dongHai()->chu(), h.dongHai);
        QStringList so;
        for (const ChiSo* c : trang.chiSo()) so << c->giaTri();
        // The gem count is grouped as this machine's region writes numbers.
        EXPECT_EQ(so, (QStringList{h.so[0], h.so[1], h.t.kc ? TrangTaiKhoan::so(*h.t.kc) : h.so[2], h.so[3]}));
        EXPECT_FALSE(trang.dongLoi()->isVisibleTo(&trang));
    }
    QStringList nhan;
    for (const ChiSo* c : trang.chiSo()) {
        nhan << c->nhan();
        EXPECT_EQ(c->width(), ChiSo::rong);
    }
    EXPECT_EQ(nhan, (QStringList{"HẠNG", "LEVEL", "KC", "CHƯA ĐỌC"}));
}

TEST_F(TrangTaiKhoanThu, GemCountIsRoundedHalfToEvenAndGroupedByRegion) {
    const QLocale my(QLocale::English, QLocale::UnitedStates);
    const QLocale vn(QLocale::Vietnamese, QLocale::Vietnam);
    const struct {
        double kc;
        const char* my;
        const char* vn;
    } cacCa[] = {
        {1234567.89, "1,234,568", "1.234.568"},
        {2.5, "2", "2"},
        {3.5, "4", "4"},
        {0, "0", "0"},
        {-0.4, "0", "0"},
        {-1500, "-1,500", "-1.500"},
        {std::numeric_limits<double>::quiet_NaN(), "—", "—"},
        {std::numeric_limits<double>::infinity(), "—", "—"},
    };
    for (const auto& h : cacCa) {
        EXPECT_EQ(TrangTaiKhoan::so(h.kc, my), QString::fromUtf8(h.my)) << h.kc;
        EXPECT_EQ(TrangTaiKhoan::so(h.kc, vn), QString::fromUtf8(h.vn)) << h.kc;
    }
    // The interface language does not change the grouping.
    NgonNgu::datCaiDat(QStringLiteral("en"));
    EXPECT_EQ(TrangTaiKhoan::so(1234567.89, vn), QStringLiteral("1.234.568"));
}

TEST_F(TrangTaiKhoanThu, NotificationTimeIsLocalHourAndDayOrTheTextAsItCame) {
    const QByteArray cu = qgetenv("TZ");
    qputenv("TZ", "Asia/Ho_Chi_Minh");
    tzset();
    EXPECT_EQ(DsThongBao::gioNgay(QStringLiteral("2025-03-04T05:06:07Z")), QStringLiteral("12:06 · 04/03"));
    EXPECT_EQ(DsThongBao::gioNgay(QStringLiteral("2025-03-04T05:06:07.250Z")), QStringLiteral("12:06 · 04/03"));
    EXPECT_EQ(DsThongBao::gioNgay(QStringLiteral("2025-12-31T20:30:00+00:00")), QStringLiteral("03:30 · 01/01"));
    for (const char* la : {"hôm qua", "", "2025-03-04"})
        EXPECT_EQ(DsThongBao::gioNgay(QString::fromUtf8(la)), QString::fromUtf8(la));
    if (cu.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", cu);
    tzset();
}

// Clicked twice quickly, the sign-in button starts one sign-in and is usable again when it
// returns; the wait shows the code, opens the browser again and is cancelled in place.
TEST_F(TrangTaiKhoanThu, SignInStartsOnePairingThatTheWaitCardReopensAndCancels) {
    fake.queue("POST", duongXin, Reply::json(200, QJsonObject{{"ma", "Q7W8E9"}}).after(150));
    tao();
    TrangTaiKhoan trang(boiCanh());
    datRong(trang);
    trang.nutDangNhap()->click();
    EXPECT_TRUE(trang.dangNhap());
    EXPECT_FALSE(trang.nutDangNhap()->isEnabled());
    trang.nutDangNhap()->click();
    ASSERT_TRUE(spinUntil([&] { return !trang.dangNhap(); }));
    EXPECT_TRUE(trang.nutDangNhap()->isEnabled());
    EXPECT_EQ(fake.requests("POST", duongXin).size(), 1);

    ASSERT_TRUE(tk()->dangCho());
    EXPECT_TRUE(trang.theCho()->isVisibleTo(&trang));
    EXPECT_TRUE(trang.theCho()->moTa()->chu().contains(QStringLiteral("Q7W8E9")));
    const QUrl trangGhep(fake.url() + QStringLiteral("/tai-khoan?muc=thiet-bi&ma=Q7W8E9"));
    ASSERT_EQ(moDiaChi->opened, QList<QUrl>{trangGhep});
    trang.nutMoLai()->click();
    EXPECT_EQ(moDiaChi->opened, (QList<QUrl>{trangGhep, trangGhep}));
    EXPECT_TRUE(tk()->dangCho());

    trang.nutHuyCho()->click();
    EXPECT_FALSE(tk()->dangCho());
    EXPECT_EQ(tk()->choTu(), -1);
    EXPECT_TRUE(trang.theDangNhap()->isVisibleTo(&trang));
    EXPECT_FALSE(trang.theCho()->isVisibleTo(&trang));
    // No more asking for the token.
    chayDen(khay->giay() + 6);
    EXPECT_EQ(fake.requests("POST", duongXin).size(), 1);
}

TEST_F(TrangTaiKhoanThu, FailedSignInShowsTheModelsErrorAndLeavesTheButtonUsable) {
    fake.reply("POST", duongXin, Reply::json(500, QJsonObject{}));
    tao();
    TrangTaiKhoan trang(boiCanh());
    datRong(trang);
    bamDangNhap(trang);
    ASSERT_TRUE(tk()->loi());
    EXPECT_TRUE(trang.dongLoi()->isVisibleTo(&trang));
    EXPECT_EQ(trang.dongLoi()->chu(), *tk()->loi());
    EXPECT_TRUE(trang.theDangNhap()->isVisibleTo(&trang));
    EXPECT_TRUE(trang.nutDangNhap()->isEnabled());
    // Under the sign-in card, above the explanation.
    EXPECT_GT(trang.dongLoi()->y(), trang.theDangNhap()->y());
    EXPECT_LT(trang.dongLoi()->y(), trang.giaiThich()->y());
    // The next attempt clears it.
    fake.reply("POST", duongXin, Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}));
    bamDangNhap(trang);
    EXPECT_FALSE(trang.dongLoi()->isVisibleTo(&trang));
}

// A sign-in that throws (here the browser hand-over) still ends the page's busy state.
TEST_F(TrangTaiKhoanThu, SignInThatThrowsLeavesTheButtonUsable) {
    struct MoLoi : UrlOpener {
        void open(const QUrl&) override { throw std::runtime_error("no browser"); }
    };
    fake.reply("POST", duongXin, Reply::json(200, QJsonObject{{"ma", "A1B2C3"}}));
    auto pt = phuThuoc();
    pt.moDiaChi = std::make_shared<MoLoi>();
    taoTu(std::move(pt));
    TrangTaiKhoan trang(boiCanh());
    datRong(trang);
    bamDangNhap(trang);
    EXPECT_TRUE(trang.nutDangNhap()->isEnabled());
    EXPECT_EQ(fake.requests("POST", duongXin).size(), 1);
}

TEST_F(TrangTaiKhoanThu, SignOutAsksFirstAndOnlyTheConfirmationSignsOut) {
    const auto p = trangDaVao();
    TrangTaiKhoan& trang = *p;

    trang.nutDangXuat()->click();
    QMessageBox* hop = trang.hopXuat();
    ASSERT_TRUE(hop);
    EXPECT_TRUE(hop->isVisible());
    EXPECT_EQ(hop->text(), QStringLiteral("Đăng xuất"));
    EXPECT_TRUE(hop->informativeText().startsWith(QStringLiteral("Đăng xuất Velmora trên máy này?")));
    // A second click while it is open asks nothing more.
    trang.nutDangXuat()->click();
    EXPECT_EQ(trang.hopXuat(), hop);
    nutHop(hop, QMessageBox::RejectRole)->click();
    EXPECT_FALSE(trang.hopXuat());
    EXPECT_TRUE(mc()->coToken());
    EXPECT_TRUE(fake.requests("POST", duongGo).isEmpty());

    trang.nutDangXuat()->click();
    ASSERT_TRUE(trang.hopXuat());
    QPushButton* xuat = nutHop(trang.hopXuat(), QMessageBox::DestructiveRole);
    ASSERT_TRUE(xuat);
    EXPECT_EQ(xuat->text(), QStringLiteral("Đăng xuất"));
    xuat->click();
    EXPECT_FALSE(trang.hopXuat());
    ASSERT_TRUE(spinUntil([&] { return !mc()->coToken(); }));
    EXPECT_EQ(fake.requests("POST", duongGo).size(), 1);
    EXPECT_FALSE(tk()->moi());
    EXPECT_TRUE(trang.theDangNhap()->isVisibleTo(&trang));
    EXPECT_FALSE(trang.theDau()->isVisibleTo(&trang));
}

// The token went (a report answered 401) while the snapshot stays: the page goes by the token.
TEST_F(TrangTaiKhoanThu, TokenGoneWithTheSnapshotStillHeldShowsTheSignInCard) {
    const auto p = trangDaVao();
    TrangTaiKhoan& trang = *p;
    mc()->goGhep();
    ASSERT_TRUE(tk()->moi());
    EXPECT_TRUE(trang.theDangNhap()->isVisibleTo(&trang));
    for (QWidget* w : {static_cast<QWidget*>(trang.theDau()), static_cast<QWidget*>(trang.hoSo()),
                       static_cast<QWidget*>(trang.thongBao()), trang.hangNut()})
        EXPECT_FALSE(w->isVisibleTo(&trang));
}

TEST_F(TrangTaiKhoanThu, LinksOpenTheProfileTheServiceAndEachNotificationsPage) {
    ThongTin t = thongTinDu();
    t.thongBao = {tin("trong", QString()), tin("khong"), tin("duong", QStringLiteral("/su-kien/12")),
                  tin("du", QStringLiteral("https://x.example/n/1"))};
    const auto p = trangDaVao(t);
    TrangTaiKhoan& trang = *p;
    trang.nutHoSo()->click();
    trang.nutVelmora()->click();
    DsThongBao* ds = trang.thongBao()->ds();
    ASSERT_EQ(ds->ds().size(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        const QRect o = ds->khungDong(i);
        QTest::mouseClick(ds, Qt::LeftButton, {}, QPoint(o.right() - 20, o.center().y()));
    }
    const QString goc = fake.url();
    EXPECT_EQ(moDiaChi->opened,
              (QList<QUrl>{QUrl(goc + "/brisneler/minh"), QUrl(goc), QUrl(goc + "/tai-khoan?muc=thong-bao"),
                           QUrl(goc + "/tai-khoan?muc=thong-bao"), QUrl(goc + "/su-kien/12"),
                           QUrl("https://x.example/n/1")}));
    EXPECT_EQ(ds->ds()[2].noiDung, QStringLiteral("Tin duong"));

    // Without a handle the profile button opens the service's account page; thirty
    // notifications give thirty rows, none dropped.
    t.handle.clear();
    t.thongBao.clear();
    for (int i = 0; i < 30; ++i) t.thongBao.append(tin(QString::number(i)));
    traLoi(t);
    syncWait(tk()->doc());
    trang.nutHoSo()->click();
    EXPECT_EQ(moDiaChi->opened.last(), QUrl(goc + "/tai-khoan"));
    ASSERT_EQ(ds->ds().size(), 30);
    EXPECT_EQ(ds->ds().last().noiDung, QStringLiteral("Tin 29"));
    // An empty list takes the whole section away.
    t.thongBao.clear();
    traLoi(t);
    syncWait(tk()->doc());
    EXPECT_FALSE(trang.thongBao()->isVisibleTo(&trang));
}

// The switch shows the snapshot's value: it moves only when the service accepted the change.
TEST_F(TrangTaiKhoanThu, PublicProfileSwitchFollowsTheServicesAnswer) {
    const auto p = trangDaVao();
    TrangTaiKhoan& trang = *p;
    CongTac* cong = trang.hoSo()->congKhai();
    ASSERT_FALSE(cong->bat());

    fake.queue("POST", duongHoSo, Reply::json(500, QJsonObject{}));
    cong->click();
    EXPECT_FALSE(cong->bat());
    ASSERT_TRUE(spinUntil([&] { return fake.requests("POST", duongHoSo).size() == 1; }));
    EXPECT_EQ(fake.requests("POST", duongHoSo).first().json.value("congKhai"), QJsonValue(true));
    EXPECT_FALSE(cong->bat());

    fake.queue("POST", duongHoSo, Reply::json(200, QJsonObject{}));
    cong->click();
    ASSERT_TRUE(spinUntil([&] { return tk()->moi()->hoSo->congKhai; }));
    EXPECT_TRUE(cong->bat());
}

TEST_F(TrangTaiKhoanThu, ProfileCardRowsBarsAndEmptyList) {
    const auto p = trangDaVao(thongTinDu(), QStringLiteral("en"));
    TrangTaiKhoan& trang = *p;
    HoSoGame* h = trang.hoSo();
    EXPECT_EQ(h->tieuDe()->chu(), QStringLiteral("GAMER PROFILE · 30 DAYS"));
    EXPECT_EQ(h->tong()->chu(), QStringLiteral("2h 30m of gaming"));
    ASSERT_EQ(h->dong().size(), 2);
    EXPECT_EQ(h->dong()[0].gio->chu(), QStringLiteral("2h"));
    EXPECT_EQ(h->dong()[1].gio->chu(), QStringLiteral("30m"));
    EXPECT_EQ(h->dong()[0].ten->width(), HoSoGame::rongTen);
    EXPECT_EQ(h->dong()[0].gio->width(), HoSoGame::rongGio);
    EXPECT_FALSE(h->chuaCo()->isVisibleTo(h));

    // A long name stays on one line; the bar and the time keep their places. Minute counts
    // past 32 bits are written whole.
    ThongTin t = thongTinDu();
    t.hoSo->theoGame.append({QString(200, QLatin1Char('W')), 0, 1, std::nullopt});
    t.hoSo->theoGame.append({QStringLiteral("Idle"), 3'000'000'061, 1, std::nullopt});
    traLoi(t);
    syncWait(tk()->doc());
    ASSERT_EQ(h->dong().size(), 4);
    // Rows added to a page on screen are shown once the event loop gets to them; only then are
    // they laid out.
    ASSERT_TRUE(spinUntil([&] { return h->dong()[2].hang->isVisibleTo(h) && h->dong()[3].hang->isVisibleTo(h); }));
    datRong(trang);
    EXPECT_EQ(h->dong()[3].gio->chu(), QStringLiteral("50000001h 1m"));
    EXPECT_EQ(h->dong()[2].ten->height(), h->dong()[0].ten->height());
    EXPECT_EQ(h->dong()[2].thanh->geometry(), h->dong()[0].thanh->geometry());
    EXPECT_EQ(h->dong()[2].gio->geometry(), h->dong()[0].gio->geometry());
    EXPECT_EQ(h->dong()[2].gio->chu(), QStringLiteral("0m"));

    // Counts the service sent below zero are missing: no "-3 DAYS", no negative time.
    ThongTin am = thongTinDu();
    am.hoSo->ngay.reset();
    am.hoSo->tongPhut.reset();
    am.hoSo->theoGame[1].phut.reset();
    traLoi(am);
    syncWait(tk()->doc());
    EXPECT_EQ(h->tieuDe()->chu(), QStringLiteral("GAMER PROFILE"));
    EXPECT_EQ(h->tong()->chu(), QStringLiteral("— of gaming"));
    ASSERT_EQ(h->dong().size(), 2);
    EXPECT_EQ(h->dong()[0].gio->chu(), QStringLiteral("2h"));
    EXPECT_EQ(h->dong()[1].gio->chu(), QStringLiteral("—"));

    t.hoSo->theoGame.clear();
    traLoi(t);
    syncWait(tk()->doc());
    EXPECT_TRUE(h->chuaCo()->isVisibleTo(h));
    EXPECT_FALSE(h->tong()->isVisibleTo(h));
    EXPECT_TRUE(h->dong().isEmpty());
    EXPECT_TRUE(h->theCongKhai()->isVisibleTo(h));
}

TEST(ThanhGame, FillIsProportionalToTheLargestGameWithASixPointStub) {
    using G = ThongTin::GameHoSo;
    EXPECT_EQ(ThanhGame::dinhCua({G{"a", 120, 1, {}}, G{"b", 30, 1, {}}}), 120);
    EXPECT_EQ(ThanhGame::dinhCua({G{"a", 0, 1, {}}, G{"b", 0, 1, {}}}), 1);
    EXPECT_EQ(ThanhGame::dinhCua({G{"a", -5, 1, {}}}), 1);
    EXPECT_EQ(ThanhGame::dinhCua({}), 1);
    const struct {
        qint64 phut, dinh;
        qreal rong;
    } cacCa[] = {{120, 120, 300}, {30, 120, 75}, {0, 1, 6}, {1, 1, 300}, {-5, 1, 6}, {1, 1000, 6}};
    for (const auto& h : cacCa) EXPECT_DOUBLE_EQ(ThanhGame::rongDay(h.phut, h.dinh, 300), h.rong) << h.phut;
}

// Coming on screen reads the account again unless it was read in the last 30 seconds; nothing
// is sent while not linked.
TEST_F(TrangTaiKhoanThu, ComingOnScreenRereadsOnlyALinkedAccountNotReadJustNow) {
    traLoi(thongTinDu());
    tao();
    {
        // The window builds it through the one page factory.
        std::unique_ptr<QWidget> trang(taoTrang(Trang::taiKhoan, boiCanh(), nullptr));
        ASSERT_TRUE(qobject_cast<TrangTaiKhoan*>(trang.get()));
        datRong(*trang);
    }
    EXPECT_TRUE(fake.requests("GET", duongTaiKhoan).isEmpty());

    khaythu::ghiToken(khaythu::tokenMau);
    mc()->napLaiToken();
    {
        TrangTaiKhoan trang(boiCanh());
        datRong(trang);
        ASSERT_TRUE(spinUntil([&] { return tk()->moi().has_value(); }));
    }
    EXPECT_EQ(fake.requests("GET", duongTaiKhoan).size(), 1);
    TrangTaiKhoan lai(boiCanh());
    datRong(lai);
    EXPECT_EQ(fake.requests("GET", duongTaiKhoan).size(), 1);
    EXPECT_EQ(lai.ten()->chu(), QStringLiteral("Minh Anh"));
}

}  // namespace
