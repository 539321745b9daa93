// The general page: its controls write through the hub and the window actions, and follow
// their owners in place.
#include "pages/Nhan.h"
#include "pages/TrangChung.h"
#include "TrangThu.h"
#include "app/ThongBaoMac.h"
#include "ui/CongTac.h"
#include "ui/KyHieuVe.h"
#include "ui/NutGat.h"
#include "ui/NutPhang.h"
#include "ui/TheCaiDat.h"

#include <QJsonDocument>

using GiaoDien::CheDo;

namespace {

class TrangChungThu : public trangthu::TrangThu {
protected:
    static QJsonObject fileCaiDat() {
        QFile f(CaiDat::file());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

TEST_F(TrangChungThu, RendersInBothSchemesAndLanguages) {
    tao();
    quaNgonNguVaCheDo([&](const QString& ngon, CheDo cs) {
        TrangChung trang(boiCanh());
        datRong(trang);
        const QImage anh = testsupport::veThu(trang, cs, QStringLiteral("trang-chung-") + ngon);
        // The title in the main text colour at the top left, the cards' borders below it.
        EXPECT_GT(diemTieuDe(anh, cs), 20);
        const QRect the = kitthu::khungTrong(trang.findChildren<TheCaiDat*>().first(), &trang);
        EXPECT_GT(the.top(), 30);
        EXPECT_EQ(the.left(), 0);
        EXPECT_EQ(the.width(), trangthu::rongTrang);
        // Every card lies inside the page; nothing is cut at the bottom.
        EXPECT_LE(kitthu::khungTrong(trang.nutVelmora(), &trang).bottom(), trang.height());
        // The About card's wrapped lines get all the height they need.
        const Nhan* dong = trang.dongCapNhat();
        EXPECT_GE(dong->height(), dong->heightForWidth(dong->width()));
        EXPECT_EQ(trang.nutVelmora()->height(), int(NutPhang::cao));
        EXPECT_EQ(trang.nutThongBao()->chu(), ngon == QLatin1String("vi")
                                                  ? QStringLiteral("Mở cài đặt thông báo")
                                                  : QStringLiteral("Open notification settings"));
    });
}

TEST_F(TrangChungThu, AppearancePickIsStoredAndAppliedAlsoWhenAlreadyChosen) {
    tao();
    TrangChung trang(boiCanh());
    datRong(trang);
    const struct {
        int doan;
        const char* giaTri;
        CheDo cheDo;
    } cacCa[] = {{1, "sang", CheDo::sang}, {2, "toi", CheDo::toi}, {2, "toi", CheDo::toi}, {1, "sang", CheDo::sang}};
    for (const auto& h : cacCa) {
        QFile::remove(CaiDat::file());
        bamDoan(trang.gatGiaoDien(), h.doan);
        EXPECT_EQ(khay->caiDat().giaoDien, QString::fromLatin1(h.giaTri));
        EXPECT_EQ(fileCaiDat().value(QStringLiteral("giaoDien")).toString(), QString::fromLatin1(h.giaTri));
        EXPECT_EQ(cheDo.hienTai(), h.cheDo);
        EXPECT_EQ(trang.gatGiaoDien()->chon(), h.doan);
    }
    bamDoan(trang.gatGiaoDien(), 0);
    EXPECT_EQ(khay->caiDat().giaoDien, QStringLiteral("auto"));
}

TEST_F(TrangChungThu, ValuesOutsideTheListsShowAuto) {
    CaiDat c;
    c.giaoDien = QStringLiteral("dark");
    c.ngonNgu = QStringLiteral("fr");
    c.luu();
    tao();
    TrangChung trang(boiCanh());
    EXPECT_EQ(trang.gatGiaoDien()->chon(), 0);
    EXPECT_EQ(trang.gatNgonNgu()->chon(), 0);
    // Nothing is written until the user picks.
    EXPECT_EQ(khay->caiDat().giaoDien, QStringLiteral("dark"));
}

TEST_F(TrangChungThu, TextsFollowTheProcessLanguageWhileTheControlShowsTheStoredOne) {
    CaiDat c;
    c.ngonNgu = QStringLiteral("vi");
    c.luu();
    tao();
    // As a capture's language option leaves it.
    NgonNgu::datCaiDat(QStringLiteral("en"));
    TrangChung trang(boiCanh());
    EXPECT_EQ(trang.gatNgonNgu()->chon(), 1);
    EXPECT_EQ(trang.nutKiem()->chu(), QStringLiteral("Check for updates"));
}

TEST_F(TrangChungThu, LanguagePickStoresSetsRebuildsThenReplacesTheMenu) {
    tao();
    const QStringList he{QStringLiteral("vi_VN")};
    NgonNgu::datNgonNguHeThongThu(&he);
    TrangChung trang(boiCanh());
    datRong(trang);
    const struct {
        int doan;
        const char* giaTri;
        bool laViet;
    } cacCa[] = {{2, "en", false}, {2, "en", false}, {1, "vi", true}, {0, "auto", true}};
    int lan = 0;
    for (const auto& h : cacCa) {
        QFile::remove(CaiDat::file());
        thuTu.clear();
        bamDoan(trang.gatNgonNgu(), h.doan);
        ++lan;
        EXPECT_EQ(khay->caiDat().ngonNgu, QString::fromLatin1(h.giaTri));
        EXPECT_EQ(fileCaiDat().value(QStringLiteral("ngonNgu")).toString(), QString::fromLatin1(h.giaTri));
        EXPECT_EQ(NgonNgu::caiDat(), QString::fromLatin1(h.giaTri));
        EXPECT_EQ(NgonNgu::laViet(), h.laViet);
        EXPECT_EQ(lamMoi, lan);
        EXPECT_EQ(taoLaiMenu, lan);
        EXPECT_EQ(thuTu, (QStringList{QStringLiteral("lamMoi"), QStringLiteral("menu")}));
    }
}

TEST_F(TrangChungThu, StartAtLoginEndsOnTheLoginItemsRealState) {
    tao();
    TrangChung trang(boiCanh());
    datRong(trang);
    trang.congTuChay()->click();
    EXPECT_TRUE(tuChay->isOn);
    EXPECT_TRUE(khay->tuChay());
    EXPECT_TRUE(trang.congTuChay()->bat());
    trang.congTuChay()->click();
    EXPECT_FALSE(tuChay->isOn);
    EXPECT_FALSE(trang.congTuChay()->bat());
    // Waiting for approval counts as off.
    tuChay->awaitingApproval = true;
    trang.congTuChay()->click();
    EXPECT_FALSE(khay->tuChay());
    EXPECT_FALSE(trang.congTuChay()->bat());
}

TEST_F(TrangChungThu, NotificationCardWarnsWhenRefusedAndOpensTheDesktopsSettings) {
    tao();
    thongBao->present = false;
    const int hoiTruoc = thongBao->asked;
    TrangChung trang(boiCanh());
    datRong(trang);
    // Coming on screen reads the permission again.
    ASSERT_TRUE(testsupport::spinUntil([&] { return khay->thongBao()->daCho() == false; }));
    EXPECT_GT(thongBao->asked, hoiTruoc);
    EXPECT_TRUE(trang.theThongBao()->moTa()->chu().contains(QStringLiteral("\n⚠ macOS chưa cho Quorvel")));
    EXPECT_EQ(trang.theThongBao()->icon()->mauHienTai(), GiaoDien::cam);
    trang.nutThongBao()->click();
    EXPECT_EQ(moCaiDatThongBao, 1);

    thongBao->present = true;
    TrangChung lai(boiCanh(false));
    ASSERT_TRUE(testsupport::spinUntil([&] { return khay->thongBao()->daCho() == true; }));
    EXPECT_FALSE(lai.theThongBao()->moTa()->chu().contains(QStringLiteral("⚠")));
    EXPECT_NE(lai.theThongBao()->icon()->mauHienTai(), GiaoDien::cam);
    // No settings panel on this desktop: nothing to open.
    EXPECT_FALSE(lai.nutThongBao()->isEnabled());
    // The first page follows the new answer in place.
    EXPECT_FALSE(trang.theThongBao()->moTa()->chu().contains(QStringLiteral("⚠")));
}

TEST_F(TrangChungThu, UpdateLineShowsTheUpdatersStatusAndTheVelmoraButtonOpensThePcPage) {
    // No newer build: the launch check reports nothing, a check by hand says so.
    fake.reply("GET", QStringLiteral("/api/quorvel-mac"), Reply::json(404, QJsonObject{}));
    tao();
    TrangChung trang(boiCanh());
    datRong(trang);
    EXPECT_TRUE(trang.dongCapNhat()->mo());
    EXPECT_TRUE(trang.dongCapNhat()->chu().startsWith(QStringLiteral("Hỏi velmora lúc mở")));
    trang.nutKiem()->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !khay->capNhat()->trangThai().isEmpty(); }));
    EXPECT_EQ(trang.dongCapNhat()->chu(), khay->capNhat()->trangThai());
    EXPECT_FALSE(trang.dongCapNhat()->mo());

    trang.nutVelmora()->click();
    ASSERT_FALSE(moDiaChi->opened.isEmpty());
    EXPECT_EQ(moDiaChi->opened.last(), QUrl(Luat::goc() + QStringLiteral("/pc")));
}

}  // namespace
