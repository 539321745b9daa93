// The quick-translate page over the real controller with a scripted accessibility service: the
// permission card follows the controller, the switch and the picker write through it, and the
// try-it text stays while the page lives.
#include <QPlainTextEdit>

#include "TrangThu.h"
#include "pages/TrangDich.h"
#include "support/FakeAccessibility.h"
#include "support/FakeKeyWatch.h"
#include "support/FakePasteboard.h"
#include "translate/DichNhanh.h"
#include "ui/ChuVe.h"
#include "ui/CongTac.h"
#include "ui/HopChon.h"
#include "ui/KyHieuVe.h"
#include "ui/NutPhang.h"
#include "ui/TheCaiDat.h"

using GiaoDien::CheDo;

namespace {

// Fixture that puts the real DichNhanh into the hub and fakes only its surroundings: key watch,
// accessibility and pasteboard. Tests act on one side (the fake permission, the controller or a
// page's widget) and check that the others follow. taoVoiDich has to run before a test touches
// that, which is null until then.
class TrangDichThu : public trangthu::TrangThu {
protected:
    // Shared with the controller, so a test can change the permission after the hub is built and
    // the controller sees the change at its next check.
    std::shared_ptr<FakeAccessibility> truyCap = std::make_shared<FakeAccessibility>();
    // Not owned: the pointer is taken just before the controller is handed over, so it must not be
    // used once the hub is gone.
    DichNhanh* that = nullptr;

    // The hub with the real quick-translate controller.
    void taoVoiDich() {
        Khay::PhuThuoc pt = phuThuoc();
        // The hub calls this factory with the switch state and target the controller is to start
        // from. It captures this, so the fixture must outlive the call.
        pt.dich = [this](bool bat, const QString& dichSang) -> std::unique_ptr<CongDich> {
            DichNhanh::MoiTruong mt;
            mt.phim = std::make_shared<FakeKeyWatch>();
            mt.truyCap = truyCap;
            mt.banTam = std::make_shared<FakePasteboard>();
            auto d = std::make_unique<DichNhanh>(bat, dichSang, std::move(mt));
            that = d.get();
            return d;
        };
        taoTu(std::move(pt));
    }

    // The picker's labels in display order, so that one comparison covers wording, order and
    // count.
    static QStringList muc(const HopChon* h) {
        QStringList ds;
        for (int i = 0; i < h->count(); ++i) ds << h->itemText(i);
        return ds;
    }
};

TEST_F(TrangDichThu, RendersInBothSchemesAndLanguagesAndAsACapture) {
    taoVoiDich();
    quaNgonNguVaCheDo([&](const QString& ngon, CheDo cs) {
        // Both forms are drawn for each language and scheme, each under a frame of its own, which
        // deletes its page at the end of the pass.
        for (const bool chup : {false, true}) {
            QWidget khung;
            // The capture flag goes on the parent before the page is built, and the page is then
            // expected in its still form without being told directly.
            GiaoDien::datChupAnh(&khung, chup);
            auto* trang = new TrangDich(boiCanh(), &khung);
            datRong(*trang);
            const QImage anh = testsupport::veThu(
                *trang, cs, QStringLiteral("trang-dich-") + ngon + (chup ? QStringLiteral("-chup") : QString()));
            const auto& k = GiaoDien::kinh(cs);
            EXPECT_GT(diemTieuDe(anh, cs), 20);
            // The permission is missing: the card warns and offers its two buttons.
            EXPECT_EQ(trang->theQuyen()->icon()->mauHienTai(), GiaoDien::cam);
            // isVisibleTo asks only about widgets up to the page. Plain isVisible would also
            // depend on the outer frame, which this test does not show.
            EXPECT_TRUE(trang->nutXin()->isVisibleTo(trang));
            EXPECT_TRUE(trang->nutXin()->chinh());
            EXPECT_FALSE(trang->nutKiem()->chinh());
            // Nothing has been picked, so the automatic target applies: English under a Vietnamese
            // interface and Vietnamese under an English one.
            const QString tenDich =
                ngon == QLatin1String("vi") ? QStringLiteral("Tiếng Anh") : QStringLiteral("Vietnamese");
            if (chup) {
                // Still views: the target as a flat button, the try-it text as plain text.
                EXPECT_FALSE(trang->hopChon()->isVisibleTo(trang));
                EXPECT_TRUE(trang->nutDich()->isVisibleTo(trang));
                EXPECT_EQ(trang->nutDich()->chu(), tenDich + QStringLiteral("  ▾"));
                EXPECT_FALSE(trang->oThu()->isVisibleTo(trang));
                EXPECT_TRUE(trang->chuThu()->isVisibleTo(trang));
                EXPECT_EQ(trang->chuThu()->chu(), trang->thu());
                // The still text may grow with its wording but is never lower than the 70 the live
                // editor has, so a capture does not shrink the card.
                EXPECT_GE(trang->chuThu()->height(), 70);
                EXPECT_EQ(trang->chuThu()->pos(), QPoint(4, 4));
                // The text sits 4 from the top and leaves 4 below, hence the 8: a text 70 high
                // needs a box of 78.
                EXPECT_EQ(trang->chuThu()->parentWidget()->height(), trang->chuThu()->height() + 8);
            } else {
                EXPECT_TRUE(trang->hopChon()->isVisibleTo(trang));
                EXPECT_FALSE(trang->nutDich()->isVisibleTo(trang));
                EXPECT_EQ(trang->hopChon()->width(), 170);
                EXPECT_EQ(trang->hopChon()->currentText(), tenDich);
                EXPECT_EQ(trang->oThu()->height(), 70);
                EXPECT_FALSE(trang->chuThu()->isVisibleTo(trang));
                // The editor's text takes the scheme's main colour.
                EXPECT_EQ(trang->oThu()->palette().color(QPalette::Text), k.chu);
            }
            EXPECT_TRUE(trang->thu().startsWith(ngon == QLatin1String("vi") ? QStringLiteral("Bôi đen câu này")
                                                                            : QStringLiteral("Select this")));
            // Nothing is cut at the bottom.
            EXPECT_GE(trang->height(), trang->heightForWidth(trangthu::rongTrang));
        }
    });
}

TEST_F(TrangDichThu, PermissionCardFollowsTheControllerAndItsButtonsAsk) {
    // With the request refused, the card stays in its missing form until the test itself sets
    // trust.
    truyCap->grantOnRequest = false;
    taoVoiDich();
    TrangDich trang(boiCanh());
    datRong(trang);
    ASSERT_FALSE(that->coQuyen());
    EXPECT_EQ(trang.theQuyen()->tieuDe()->chu(), QStringLiteral("Cần quyền Trợ năng (Accessibility)"));
    EXPECT_EQ(trang.theQuyen()->icon()->ten(), QStringLiteral("exclamationmark.shield"));

    // Refused: the desktop's settings are opened and the card stays.
    trang.nutXin()->click();
    // The click returns before the request is answered, so the test spins the event loop. Settings
    // must open once, after a single request.
    ASSERT_TRUE(testsupport::spinUntil([&] { return truyCap->settingsOpened == 1; }));
    EXPECT_EQ(truyCap->requests, 1);
    EXPECT_TRUE(trang.nutXin()->isVisible());

    // Granted meanwhile: the re-check finds it and the card turns, with no buttons.
    truyCap->trust = true;
    trang.nutKiem()->click();
    // Waits on the controller and not on the card: the title, icon and buttons checked next must
    // already have followed by the time coQuyen turns true.
    ASSERT_TRUE(testsupport::spinUntil([&] { return that->coQuyen(); }));
    EXPECT_EQ(trang.theQuyen()->tieuDe()->chu(), QStringLiteral("Đã có quyền Trợ năng"));
    EXPECT_EQ(trang.theQuyen()->icon()->ten(), QStringLiteral("checkmark.shield"));
    EXPECT_EQ(trang.theQuyen()->icon()->mauHienTai(), GiaoDien::xanhOk);
    EXPECT_FALSE(trang.nutXin()->isVisible());
    EXPECT_FALSE(trang.nutKiem()->isVisible());

    // Taken away: the hub's periodic check brings the missing form back.
    truyCap->trust = false;
    // Calls the check directly instead of ticking the hub up to it; the result still arrives
    // later, hence the wait.
    that->kiemQuyen();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !that->coQuyen(); }));
    EXPECT_TRUE(trang.nutXin()->isVisible());

    // A page opened after a grant elsewhere checks again and shows the granted card.
    truyCap->trust = true;
    // The controller last saw the permission missing, and the test neither clicks nor calls
    // kiemQuyen here, so building the page has to start the check.
    TrangDich moi(boiCanh());
    ASSERT_TRUE(testsupport::spinUntil([&] { return that->coQuyen(); }));
    EXPECT_EQ(moi.theQuyen()->tieuDe()->chu(), QStringLiteral("Đã có quyền Trợ năng"));
}

TEST_F(TrangDichThu, GrantButtonThatGetsThePermissionTurnsTheCard) {
    // grantOnRequest keeps its default here, and the request is granted. The settings must then
    // stay closed, as they are only the fallback after a refusal.
    taoVoiDich();
    TrangDich trang(boiCanh());
    datRong(trang);
    trang.nutXin()->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return that->coQuyen(); }));
    EXPECT_FALSE(trang.nutXin()->isVisible());
    EXPECT_EQ(truyCap->settingsOpened, 0);
}

TEST_F(TrangDichThu, PickerListsEveryLanguageButTheInterfaces) {
    taoVoiDich();
    // Both rows hold ten of the eleven languages, leaving out the interface's own. The other one
    // of Vietnamese and English comes first, and the remaining nine keep the same order in both
    // rows.
    const struct {
        const char* ngon;
        QString dau;
        QStringList ma, ten;
    } cacCa[] = {
        {"vi",
         QStringLiteral("Tiếng Anh"),
         {"en", "zh-CN", "ja", "ko", "th", "id", "fr", "de", "es", "ru"},
         {"Tiếng Anh", "Tiếng Trung", "Tiếng Nhật", "Tiếng Hàn", "Tiếng Thái", "Tiếng Indonesia", "Tiếng Pháp",
          "Tiếng Đức", "Tiếng Tây Ban Nha", "Tiếng Nga"}},
        {"en",
         QStringLiteral("Vietnamese"),
         {"vi", "zh-CN", "ja", "ko", "th", "id", "fr", "de", "es", "ru"},
         {"Vietnamese", "Chinese", "Japanese", "Korean", "Thai", "Indonesian", "French", "German", "Spanish",
          "Russian"}},
    };
    for (const auto& h : cacCa) {
        // The language is set before the page is built, because the entries and their labels both
        // depend on it.
        NgonNgu::datCaiDat(QString::fromLatin1(h.ngon));
        TrangDich trang(boiCanh());
        EXPECT_EQ(trang.hopChon()->count(), 10);
        EXPECT_EQ(muc(trang.hopChon()), h.ten);
        EXPECT_EQ(trang.hopChon()->itemText(0), h.dau);
        // The item data holds the language code that gets stored, so it must stay aligned with the
        // translated label at the same index.
        for (int i = 0; i < h.ma.size(); ++i) EXPECT_EQ(trang.hopChon()->itemData(i).toString(), h.ma[i]);
    }
}

TEST_F(TrangDichThu, EffectiveTargetAndDirectionRule) {
    taoVoiDich();
    const QString viSangAnh = QStringLiteral("Chữ Tiếng Việt → Tiếng Anh; chữ tiếng khác → Tiếng Việt");
    const QString enSangVi = QStringLiteral("English text → Vietnamese; anything else → English");
    // luu is the stored code and thuc the one in effect. An empty code, or the interface's own
    // language, falls back to the automatic target: "vi" stored under Vietnamese gives "en", while
    // "ja" stays "ja". The description sends text in the interface language to the target and
    // other text back to the interface language.
    const struct {
        const char* ngon;
        const char* luu;
        const char* thuc;
        // The picker's entry; empty when no entry matches.
        QString hien;
        QString moTa;
    } cacCa[] = {
        {"vi", "", "en", QStringLiteral("Tiếng Anh"), viSangAnh},
        {"vi", "vi", "en", QStringLiteral("Tiếng Anh"), viSangAnh},
        {"vi", "ja", "ja", QStringLiteral("Tiếng Nhật"),
         QStringLiteral("Chữ Tiếng Việt → Tiếng Nhật; chữ tiếng khác → Tiếng Việt")},
        {"en", "", "vi", QStringLiteral("Vietnamese"), enSangVi},
        {"en", "en", "vi", QStringLiteral("Vietnamese"), enSangVi},
        {"en", "fr", "fr", QStringLiteral("French"), QStringLiteral("English text → French; anything else → English")},
        // Edited by hand: no entry, the rule names the code itself.
        {"vi", "xx", "xx", QString(), QStringLiteral("Chữ Tiếng Việt → xx; chữ tiếng khác → Tiếng Việt")},
    };
    for (const auto& h : cacCa) {
        SCOPED_TRACE(std::string(h.ngon) + "/" + h.luu);
        NgonNgu::datCaiDat(QString::fromLatin1(h.ngon));
        that->datDichSang(QString::fromLatin1(h.luu));
        TrangDich trang(boiCanh());
        const QString thuc = QString::fromLatin1(h.thuc);
        EXPECT_EQ(that->dichSangThuc(), thuc);
        EXPECT_EQ(trang.hopChon()->currentText(), h.hien);
        // For "xx" the picker has no entry, so both its text and its code are empty, while the
        // controller still works with "xx".
        EXPECT_EQ(trang.hopChon()->maChon(), h.hien.isEmpty() ? QString() : thuc);
        EXPECT_EQ(trang.theDich()->moTa()->chu(), h.moTa);
        if (h.hien.isEmpty()) {
            EXPECT_TRUE(trang.theDich()->moTa()->chu().contains(QStringLiteral("xx")));
        }
    }
    // Going back to an empty code after "xx" must restore the automatic target, with nothing left
    // over from the unknown code.
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    that->datDichSang(QString());
    TrangDich trang(boiCanh());
    EXPECT_EQ(trang.theDich()->moTa()->chu(), viSangAnh);
}

TEST_F(TrangDichThu, PickingStoresTheCodeEvenWhenItIsTheAutomaticOne) {
    taoVoiDich();
    TrangDich trang(boiCanh());
    datRong(trang);
    HopChon* hop = trang.hopChon();
    const struct {
        const char* ma;
        QString moTa;
    } cacCa[] = {
        {"ja", QStringLiteral("Chữ Tiếng Việt → Tiếng Nhật; chữ tiếng khác → Tiếng Việt")},
        {"en", QStringLiteral("Chữ Tiếng Việt → Tiếng Anh; chữ tiếng khác → Tiếng Việt")},
    };
    for (const auto& h : cacCa) {
        // With the settings file removed first, finding it again below proves that this very pick
        // was saved, even for the second row.
        QFile::remove(CaiDat::file());
        const int i = hop->findData(QString::fromLatin1(h.ma));
        ASSERT_GE(i, 0);
        // Qt's combo box sends activated for a user's choice. Emitting it by hand moves no
        // selection, so the maChon check below also shows that the page brought the picker in line
        // with the controller.
        emit hop->activated(i);
        EXPECT_EQ(that->dichSang(), QLatin1String(h.ma));
        EXPECT_EQ(khay->caiDat().dichSang, QLatin1String(h.ma));
        EXPECT_TRUE(QFile::exists(CaiDat::file()));
        EXPECT_EQ(hop->maChon(), QLatin1String(h.ma));
        EXPECT_EQ(trang.theDich()->moTa()->chu(), h.moTa);
    }
    // "en" stays chosen; under an English interface it names the interface language.
    NgonNgu::datCaiDat(QStringLiteral("en"));
    TrangDich en(boiCanh());
    // The fallback affects only what is shown and used: the stored "en" is left alone, so it
    // counts again once the interface is back in Vietnamese.
    EXPECT_EQ(khay->caiDat().dichSang, QStringLiteral("en"));
    EXPECT_EQ(en.hopChon()->currentText(), QStringLiteral("Vietnamese"));
}

TEST_F(TrangDichThu, SwitchWritesThroughTheControllerAndFollowsIt) {
    taoVoiDich();
    TrangDich trang(boiCanh());
    datRong(trang);
    ASSERT_TRUE(trang.congTac()->bat());
    trang.congTac()->click();
    EXPECT_FALSE(that->bat());
    EXPECT_FALSE(khay->caiDat().dichBat);
    // A change from elsewhere (the tray menu) moves the switch in place.
    that->datBat(true);
    EXPECT_TRUE(trang.congTac()->bat());
    EXPECT_TRUE(khay->caiDat().dichBat);
}

TEST_F(TrangDichThu, TryItTextSurvivesTicksSchemeAndControllerChanges) {
    taoVoiDich();
    TrangDich trang(boiCanh());
    datRong(trang);
    QPlainTextEdit* o = trang.oThu();
    // The editor starts with the sample sentence; selecting it all makes the typed text replace it
    // instead of joining it.
    o->selectAll();
    QTest::keyClicks(o, QStringLiteral("xin chao"));
    ASSERT_EQ(trang.thu(), QStringLiteral("xin chao"));
    // From here the test goes through what could refresh the page: hub ticks, a permission change,
    // a new target and both colour schemes. The pointer check at the end proves the editor was
    // kept, not rebuilt with its text copied over.
    chayDen(khay->giay() + 2);
    truyCap->trust = true;
    that->kiemQuyen();
    ASSERT_TRUE(testsupport::spinUntil([&] { return that->coQuyen(); }));
    that->datDichSang(QStringLiteral("ko"));
    testsupport::veThu(trang, CheDo::toi);
    testsupport::veThu(trang, CheDo::sang);
    EXPECT_EQ(trang.oThu(), o);
    EXPECT_EQ(o->toPlainText(), QStringLiteral("xin chao"));
    EXPECT_EQ(trang.thu(), QStringLiteral("xin chao"));
    EXPECT_EQ(trang.hopChon()->maChon(), QStringLiteral("ko"));
}

}  // namespace
