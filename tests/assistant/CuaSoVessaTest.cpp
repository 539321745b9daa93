#include "assistant/CuaSoVessa.h"

#include "app/KhayGia.h"
#include "assistant/VessaModel.h"
#include "assistant/VessaView.h"
#include "core/NgonNguTam.h"
#include "service/TaiKhoan.h"
#include "support/ChupThu.h"
#include "ui/KitThu.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using GiaoDien::CheDo;
using testsupport::diem;
using testsupport::gan;


TEST(CuaSoVessa, PlacementOnTheScreenUnderThePointer) {
    using Vung = CuaSoVessa::Vung;
    const Vung mot{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 800)};
    const Vung hai{QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 240)};
    const QSize kich(520, 560);
    const struct {
        const char* ten;
        QPoint chuot;
        QList<Vung> ds;
        std::optional<Vung> chinh;
        std::optional<QPoint> mongDoi;
    } cacCa[] = {
        {"800 high: an eighth below the top", {10, 10}, {mot, hai}, mot, QPoint(460, 125)},
        {"240 high: the 40 minimum", {2000, 500}, {mot, hai}, mot, QPoint(1440 + 700, 40)},
        {"on no screen: the main one", {-500, -500}, {mot, hai}, hai, QPoint(1440 + 700, 40)},
        {"no screen at all", {0, 0}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.ten);
        EXPECT_EQ(CuaSoVessa::noiDat(c.chuot, c.ds, c.chinh, kich), c.mongDoi);
    }
}

namespace {

// A hub whose assistant panel is the real one.
class CuaSoVessaHub : public khaythu::KhayThu {
protected:
    CuaSoVessa* panel() const { return dynamic_cast<CuaSoVessa*>(vessaThat); }
    CongVessa* vessaThat = nullptr;

    // Builds the hub and shows its panel once.
    CuaSoVessa* moPanel() {
        taoVoiPanel();
        if (HasFatalFailure()) return nullptr;
        khay->moVessa();
        return panel();
    }

private:
    void taoVoiPanel() {
        Khay::PhuThuoc pt = phuThuoc();
        auto nhaMay = CuaSoVessa::nhaMay({});
        pt.vessa = [this, nhaMay](TaiKhoan& tk, std::function<std::optional<QJsonObject>()> layPc,
                                  std::function<void()> mo) {
            auto v = nhaMay(tk, std::move(layPc), std::move(mo));
            vessaThat = v.get();
            return v;
        };
        khay = std::make_unique<Khay>(std::move(pt));
        ASSERT_TRUE(testsupport::spinUntil([&] { return khay->giay() >= 1 && !khay->dangBan(); }));
    }
};

}  // namespace

// The hub's toggle shows and hides one panel; Esc hides it; the conversation and the typed text stay.
TEST_F(CuaSoVessaHub, ToggleEscAndReopen) {
    NgonNguTam nn(QStringLiteral("en"));
    CuaSoVessa* p = moPanel();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->size(), QSize(520, 560));
    EXPECT_TRUE(p->windowFlags() & Qt::Tool);
    EXPECT_TRUE(p->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(p->windowFlags() & Qt::WindowStaysOnTopHint);
    const QRect v = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(p->pos(), *CuaSoVessa::noiDat(QCursor::pos(), {{QGuiApplication::primaryScreen()->geometry(), v}},
                                            std::nullopt, p->size()));
    ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::focusWidget() == p->view()->oNhap(); }));
    // Not linked: the conversation starts with the sign-in line.
    EXPECT_EQ(p->model().dong().size(), 1);

    QTest::keyClicks(p->view()->oNhap(), QStringLiteral("xin chao"));
    EXPECT_EQ(p->model().hoi(), QStringLiteral("xin chao"));
    QTest::keyClick(p->view()->oNhap(), Qt::Key_Escape);
    EXPECT_FALSE(p->isVisible());

    dongHo += std::chrono::milliseconds(500);
    khay->moVessa();
    EXPECT_EQ(panel(), p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->view()->oNhap()->text(), QStringLiteral("xin chao"));

    // Enter while signed out opens the account page through the hub's hook; the text stays.
    int moLan = 0;
    khay->moTaiKhoan = [&] { ++moLan; };
    QTest::keyClick(p->view()->oNhap(), Qt::Key_Return);
    EXPECT_EQ(moLan, 1);
    EXPECT_EQ(p->view()->oNhap()->text(), QStringLiteral("xin chao"));

    // The close button hides it; so does the next toggle after it is shown again.
    p->nutDong()->click();
    EXPECT_FALSE(p->isVisible());
    dongHo += std::chrono::milliseconds(500);
    khay->moVessa();
    EXPECT_TRUE(p->isVisible());
    dongHo += std::chrono::milliseconds(500);
    khay->moVessa();
    EXPECT_FALSE(p->isVisible());
}

// A new line brings the newest line into view; long texts wrap within the panel.
TEST_F(CuaSoVessaHub, NewLinesScrollIntoViewAndWrap) {
    CuaSoVessa* p = moPanel();
    ASSERT_NE(p, nullptr);
    QList<VessaModel::Dong> ds;
    for (int i = 0; i < 12; ++i) {
        VessaModel::Dong d;
        d.ai = QStringLiteral("Vessa");
        d.chu = QString(400, QLatin1Char('x')) + QStringLiteral(" <b>không đậm</b>");
        d.mauTen = GiaoDien::hongNhat;
        ds.append(d);
    }
    p->model().datDong(ds);
    QScrollBar* thanh = p->view()->cuon()->verticalScrollBar();
    ASSERT_TRUE(testsupport::spinUntil([&] { return thanh->maximum() > 0 && thanh->value() == thanh->maximum(); }))
        << thanh->maximum() << " " << thanh->value() << " " << p->view()->cuon()->widget()->height() << " "
        << p->view()->dongViews().last()->height();
    const QWidget* cuoi = p->view()->dongViews().last();
    EXPECT_LE(cuoi->width(), 520 - 36);
    EXPECT_GT(cuoi->height(), 3 * 18);  // the long text took several lines

    // The user scrolls back; the next line brings the list to its end again.
    thanh->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_EQ(thanh->value(), 0);
    VessaModel::Dong them;
    them.ai = QStringLiteral("Vessa");
    them.chu = QStringLiteral("mới");
    ds.append(them);
    p->model().datDong(ds);
    ASSERT_TRUE(testsupport::spinUntil([&] { return thanh->value() == thanh->maximum(); }));
}

namespace {

struct Chup {
    CheDo cs;
    const char* ngonNgu;
};

// A conversation model of its own over the fake service, for the view alone.
struct MoHinhRieng {
    testsupport::FakeVelmora fake;
    // The service client reads the service's address when it is made.
    bool dung = (fake.useAsService(), true);
    MayChu may{
        std::make_shared<FakeMachineIdentity>(), std::make_shared<FakeNetworkAddresses>(),
        std::make_shared<BiMat>(std::make_shared<FakeSecretStore>(), QDir::temp().filePath("bi-mat-vessa-view.txt"))};
    TaiKhoan tk{&may, nullptr};
    VessaModel m{tk, [] { return std::nullopt; }, [] {}};
};

}  // namespace

// The view as a capture shows it, at scale 2, in both schemes and languages.
TEST(VessaView, CaptureRendering) {
    for (const Chup c :
         {Chup{CheDo::sang, "vi"}, Chup{CheDo::toi, "vi"}, Chup{CheDo::sang, "en"}, Chup{CheDo::toi, "en"}}) {
        SCOPED_TRACE(std::string(c.ngonNgu) + (c.cs == CheDo::sang ? " light" : " dark"));
        NgonNguTam nn(QString::fromLatin1(c.ngonNgu));
        MoHinhRieng r;
        VessaModel& m = r.m;
        const bool vi = c.ngonNgu == std::string("vi");
        m.datDong({
            {QUuid::createUuid(), QStringLiteral("Linh"),
             vi ? QStringLiteral("Máy mình chơi Cyberpunk nóng quá, có sao không?")
                : QStringLiteral("My rig runs hot in Cyberpunk, is that okay?"),
             GiaoDien::timNhat},
            {QUuid::createUuid(), QStringLiteral("Vessa"),
             vi ? QStringLiteral("CPU của bạn đang 82 °C khi tải 90 % — vẫn trong ngưỡng an toàn. Nếu muốn mát hơn, "
                                 "thử giới hạn 120 FPS và vệ sinh quạt nhé.")
                : QStringLiteral("Your CPU sits at 82 °C under 90 % load — still within safe limits. For cooler runs, "
                                 "cap the game at 120 FPS and clean the fans."),
             GiaoDien::hongNhat},
        });
        VessaView view(m);
        GiaoDien::datChupAnh(&view, true);
        view.resize(520, 560);
        view.datNenDac(true);
        view.show();
        // A short conversation needs no scroll indicator once laid out.
        ASSERT_TRUE(testsupport::spinUntil([&] { return !view.cuon()->verticalScrollBar()->isVisible(); }));
        const QImage anh = testsupport::veThu(view, c.cs, QStringLiteral("vessa-") + QString::fromLatin1(c.ngonNgu));
        view.hide();
        ASSERT_EQ(anh.size(), QSize(1040, 1120));
        EXPECT_NE(QApplication::focusWidget(), view.oNhap());

        const GiaoDien::Kinh& k = GiaoDien::kinh(c.cs);
        // The input bar: opaque box colour in the light scheme, 60 % of it in the dark.
        const QRect bar(view.thanhNhap()->mapTo(&view, QPoint(0, 0)), view.thanhNhap()->size());
        EXPECT_EQ(bar.x(), 16);
        EXPECT_EQ(bar.width(), 520 - 32);
        EXPECT_EQ(bar.height(), 48);
        const QColor bo = diem(anh, bar.x() + 6, bar.center().y());
        // What lies under the bar: the glass just beside it.
        const QColor ngoai = diem(anh, 6, bar.center().y());
        QColor mongDoi = k.o;
        if (c.cs == CheDo::toi) {
            const auto tron = [](int o, int n) { return int(std::lround(0.6 * o + 0.4 * n)); };
            mongDoi =
                QColor(tron(k.o.red(), ngoai.red()), tron(k.o.green(), ngoai.green()), tron(k.o.blue(), ngoai.blue()));
        }
        EXPECT_TRUE(gan(bo, mongDoi, 8)) << bo.name().toStdString() << " " << mongDoi.name().toStdString();
        // The static placeholder: faint text inside the bar's left half.
        const QRect o(view.oNhap()->mapTo(&view, QPoint(0, 0)), view.oNhap()->size());
        int chu = 0;
        for (int y = o.top(); y < o.bottom(); ++y)
            for (int x = o.left(); x < o.left() + 80; ++x) chu += gan(diem(anh, x, y), k.chuNhat, 40);
        EXPECT_GT(chu, 10);
        // The send button's centre lies on the brand gradient (its arrow is white).
        const QRect nut(view.nutGui()->mapTo(&view, QPoint(0, 0)), view.nutGui()->size());
        EXPECT_EQ(nut.size(), QSize(32, 32));
        EXPECT_EQ(nut.right(), bar.right() - 8);
        const QColor canh = diem(anh, nut.x() + 4, nut.center().y());
        EXPECT_GT(canh.blue(), canh.green() + 60);
    }
}

// The panel's own frame: rounded corners and the close button over the header's top room.
TEST_F(CuaSoVessaHub, RoundedCornersAndCloseButton) {
    CuaSoVessa* p = moPanel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !p->view()->cuon()->verticalScrollBar()->isVisible(); }));
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const QImage anh = testsupport::veThu(*p, cs, QStringLiteral("vessa-panel"));
        for (const QPointF goc : {QPointF(1, 1), QPointF(518.5, 1), QPointF(1, 558.5), QPointF(518.5, 558.5)})
            EXPECT_EQ(diem(anh, goc.x(), goc.y()).alpha(), 0);
        EXPECT_EQ(diem(anh, 14, 14).alpha(), 255);
        const QRect nut(p->nutDong()->mapTo(p, QPoint(0, 0)), p->nutDong()->size());
        EXPECT_EQ(nut, QRect(486, 4, 24, 24));
        EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(nut), GiaoDien::kinh(cs).chuPhu, 30), 4);
    }
}

// On a solid ground the window's mask cuts the corners: the view fills its whole rectangle, so no
// smoothed edge lets a lighter ground show through along the curve.
TEST(VessaView, ASolidGroundFillsTheCornersForTheMaskToCut) {
    MoHinhRieng r;
    VessaView view(r.m);
    view.resize(520, 560);
    view.datBoGoc(CuaSoVessa::boGoc);
    view.datNenDac(true);
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const QImage anh = testsupport::veThu(view, cs);
        for (const QPointF goc : {QPointF(1, 1), QPointF(518.5, 558.5)})
            EXPECT_EQ(diem(anh, goc.x(), goc.y()), QColor(GiaoDien::kinh(cs).nenDuoi));
    }
}

// An answer can be selected with the mouse and copied with the keyboard; the speaker's name is
// not text to select, so a press on it still belongs to the panel.
TEST(VessaView, AnswerLinesAreSelectableAndCopyable) {
    MoHinhRieng r;
    VessaModel& m = r.m;
    const QString traLoi = QStringLiteral("CPU của bạn đang 82 °C — vẫn an toàn.");
    m.datDong({{QUuid::createUuid(), QStringLiteral("Vessa"), traLoi, GiaoDien::hongNhat}});
    VessaView view(m);
    view.resize(520, 560);
    view.show();
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return !view.dongViews().isEmpty() && view.dongViews()[0]->height() > 0; }));
    const QList<ChuVe*> chu = view.dongViews()[0]->findChildren<ChuVe*>();
    ASSERT_EQ(chu.size(), 2);
    EXPECT_FALSE(chu[0]->chonDuoc());
    ChuVe* cau = chu[1];
    ASSERT_TRUE(cau->chonDuoc());
    const int y = cau->height() / 2;
    QTest::mousePress(cau, Qt::LeftButton, {}, QPoint(0, y));
    QTest::mouseMove(cau, QPoint(cau->width() - 1, y));
    QTest::mouseRelease(cau, Qt::LeftButton, {}, QPoint(cau->width() - 1, y));
    EXPECT_EQ(cau->chuDaChon(), traLoi);
    QApplication::clipboard()->clear();
    QTest::keyClick(cau, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), traLoi);
}
