// Long and odd texts in the kit's views: line breaks in one-line views, names that do not fit
// the top bar, texts of megabytes, and selecting a wrapped text.
#include "core/Chu.h"
#include "core/ChuNgoai.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"
#include "ui/MotDong.h"
#include "ui/MucRay.h"
#include "ui/OTaiKhoan.h"
#include "ui/ThanhTren.h"
#include "ui/VienPc.h"
#include "ui/VienSuKien.h"

#include "KitThu.h"
#include "core/NgonNguTam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTest>
#include <QTextLayout>

using GiaoDien::CheDo;
using testsupport::veThu;

namespace {

// The rows of a frame (in points) holding a point close to `mau`: first and last, or -1, -1.
std::pair<qreal, qreal> dongCoMuc(const QImage& anh, const QRectF& o, const QColor& mau) {
    qreal dau = -1, cuoi = -1;
    for (qreal y = o.top(); y < o.bottom(); y += 0.5)
        for (qreal x = o.left(); x < o.right(); x += 0.5)
            if (testsupport::gan(testsupport::diem(anh, x, y), mau, 60) && testsupport::diem(anh, x, y).alpha() > 150) {
                if (dau < 0) dau = y;
                cuoi = y;
                break;
            }
    return {dau, cuoi};
}

const QString ngatDong[] = {
    QStringLiteral("\n"),   QStringLiteral("\r\n"), QStringLiteral("\r"), QString(QChar(0x2028)),
    QString(QChar(0x2029)), QString(QChar(0x85)),   QStringLiteral("\v"), QStringLiteral("\f"),
};

}  // namespace

TEST(MotDong, LineBreaksBecomeSpacesAndALongTextIsCut) {
    for (const QString& ngat : ngatDong)
        EXPECT_EQ(MotDong::chu(QStringLiteral("Giải") + ngat + QStringLiteral("đấu")), QStringLiteral("Giải đấu"));
    EXPECT_EQ(MotDong::chu(QStringLiteral("ab")), QStringLiteral("ab"));
    const QString dai = MotDong::chu(QStringLiteral("a\n").repeated(5 << 20));
    EXPECT_EQ(dai.size(), MotDong::toiDa + 1);
    EXPECT_TRUE(dai.endsWith(QChar(0x2026)));
    EXPECT_FALSE(dai.contains(QLatin1Char('\n')));
}

// Each break shows as a space on the pill's one line, never as a second line.
TEST(MotDong, OneLineViewsDrawOneLine) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        const qreal caoDong = QFontMetricsF(GiaoDien::font(12)).height();
        for (const QString& ngat : ngatDong) {
            SCOPED_TRACE(QString::number(ngat.at(0).unicode(), 16).toStdString());
            VienSuKien vien(QStringLiteral("Giải đấu mùa hè") + ngat + QStringLiteral("Bắt đầu lúc 20:00"), false);
            kitthu::datTuNhien(vien);
            const QImage anh = veThu(vien, cs, QStringLiteral("vien-su-kien-ngat-dong"));
            const auto [dau, cuoi] = dongCoMuc(anh, QRectF(40, 2, vien.width() - 55, 30), k.chu);
            ASSERT_GE(dau, 0);
            EXPECT_LE(cuoi - dau, caoDong);
        }
        // The account box: a name with a line break keeps to the label's one line.
        OTaiKhoan o({});
        o.datTaiKhoan(true, QStringLiteral("Minh\nAnh") + QChar(0x2028) + QStringLiteral("Trần"), {});
        const QImage anh = veThu(o, cs, QStringLiteral("o-tai-khoan-ngat-dong"));
        const QRectF a = o.khungAnh();
        const qreal caoNhan = QFontMetricsF(GiaoDien::font(11, QFont::DemiBold)).height();
        const auto [dau, cuoi] =
            dongCoMuc(anh, QRectF(0, a.bottom() + 2, OTaiKhoan::rong, OTaiKhoan::cao - a.bottom() - 2), k.chuNhat);
        ASSERT_GE(dau, 0);
        EXPECT_LE(cuoi - dau, caoNhan);
        EXPECT_LE(cuoi, a.bottom() + 6 + caoNhan);
    }
}

// At 900 points a 60-character machine name and a long event line are cut with an ellipsis:
// the pills keep their height and their items inside them, side by side.
TEST(ThanhTren, LongNamesStayOnOneLineInsideTheirPills) {
    for (const char* ngon : {"vi", "en"}) {
        NgonNguTam nn(QString::fromLatin1(ngon));
        for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
            ThanhTren tt(true);
            tt.datSuKien(ThanhTren::SuKien{
                QStringLiteral("Giải đấu Velmora mùa hè 2025 — vòng chung kết khu vực Đông Nam Á"), true});
            tt.datMay(QStringLiteral("Máy trạm đồ hoạ của Nguyễn Thị Minh Khai, tầng 3, phòng thiết kế"),
                      QStringLiteral("CPU 55° · GPU 48°"), true);
            tt.resize(900, ThanhTren::cao);
            tt.show();
            QApplication::processEvents();
            const QImage anh = veThu(tt, cs, QStringLiteral("thanh-tren-900-ten-dai-") + ngon);
            VienPc* pc = tt.vienPc();
            VienSuKien* sk = tt.vienSuKien();
            ASSERT_TRUE(sk->isVisible());
            for (QWidget* w : {static_cast<QWidget*>(pc), static_cast<QWidget*>(sk)}) {
                EXPECT_EQ(w->height(), 34);
                EXPECT_GE(w->x(), 0);
                EXPECT_LE(w->geometry().right(), tt.width());
            }
            EXPECT_LE(sk->geometry().right(), pc->x());
            EXPECT_GT(sk->width(), 2 * 13 + GiaoDien::kichKyHieu(12) + 8 + 40);  // room for some of the event
            const QList<QRectF> muc = pc->khungMuc();
            EXPECT_LE(muc[4].right() + 13, pc->width() + 0.5);
            EXPECT_LT(muc[1].width(), QFontMetricsF(GiaoDien::font(12, QFont::DemiBold)).horizontalAdvance(pc->ten()));
            // The power symbol is drawn inside the capsule.
            const QColor mauNguon = GiaoDien::kinh(cs).chu;
            const QRectF o = muc[4].translated(pc->pos());
            EXPECT_GT(kitthu::soDiemTrong(anh, o, mauNguon, 40), 5);
            tt.hide();
        }
    }
}

// A one-line text of megabytes is cut before it is shaped; what shows ends with an ellipsis.
TEST(ChuVe, AOneLineTextOfMegabytesShowsItsStart) {
    ChuVe v(QStringLiteral("Tên rất dài ").repeated(1 << 20), 22);
    EXPECT_LE(v.chuHien().size(), MotDong::toiDa + 1);
    EXPECT_TRUE(v.chuHien().startsWith(QStringLiteral("Tên rất dài Tên")));
    EXPECT_TRUE(v.chuHien().endsWith(QChar(0x2026)));
    EXPECT_EQ(v.chu().size(), 12 << 20);
    v.resize(300, v.sizeHint().height());
    const QImage anh = veThu(v, CheDo::toi);
    EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(0, 0, 150, v.height()), GiaoDien::kinhToi.chu, 60), 20);
}

// A wrapped text the line limit cuts ends its last line with an ellipsis; one that ends on that
// line shows none.
// A wrapped text's natural width is its widest paragraph on one line, whatever width it was laid
// out at first, and at that width it takes one row per paragraph.
TEST(ChuVe, AWrappedTextsNaturalWidthIsItsWidestParagraph) {
    const QString dai = QStringLiteral("Nhiệt độ máy cao quá mức cho phép, hãy kiểm tra quạt.");
    const QString chu = QStringLiteral("ngắn\n") + dai + QStringLiteral("\nvừa vừa thôi");
    for (const int dongToiDa : {0, 8}) {
        for (const int rongDau : {0, 60, 2000}) {
            ChuVe v(chu, 13);
            v.setXuongDong(true);
            v.setDongToiDa(dongToiDa);
            if (rongDau > 0) kitthu::datRong(v, rongDau);
            const qreal rong = QFontMetricsF(v.fontChu()).horizontalAdvance(dai);
            const QSize goiY = v.sizeHint();
            EXPECT_NEAR(goiY.width(), std::ceil(rong), 1) << dongToiDa << " " << rongDau;
            EXPECT_NEAR(goiY.height(), v.heightForWidth(goiY.width()), 1) << dongToiDa << " " << rongDau;
            EXPECT_GT(v.heightForWidth(goiY.width() / 2), goiY.height()) << dongToiDa << " " << rongDau;
        }
    }
}

TEST(ChuVe, TheLineLimitEndsACutTextWithAnEllipsis) {
    // The rightmost column (in pixels) holding ink, or -1.
    const auto phai = [](const QImage& anh) {
        for (int x = anh.width() - 1; x >= 0; --x)
            for (int y = 0; y < anh.height(); ++y)
                if (anh.pixelColor(x, y).alpha() > 100) return x;
        return -1;
    };
    const auto ve = [&](const QString& chu, int dong) {
        ChuVe v(chu, 13);
        v.setXuongDong(true);
        v.setDongToiDa(dong);
        kitthu::datRong(v, 200);
        return phai(veThu(v, CheDo::toi));
    };
    const QString tu = QStringLiteral("xxxx");
    // A word that fits a line alone, but not after `tu`, goes to a second line, which the limit
    // of one leaves out.
    const QFontMetricsF fm(ChuVe(tu, 13).fontChu());
    QString sau;
    while (fm.horizontalAdvance(sau + QLatin1Char('y')) < 180) sau += QLatin1Char('y');
    const QString dai = tu + QStringLiteral(" ") + sau + QStringLiteral(" ") + sau;
    const int het = ve(tu, 1);
    ASSERT_GT(het, 0);
    EXPECT_EQ(ve(tu, 0), het);
    EXPECT_GT(ve(dai, 1), het + 4);
    EXPECT_EQ(ve(tu + QStringLiteral(" ") + tu, 2), ve(tu + QStringLiteral(" ") + tu, 0));
}

namespace {

// A parent that counts the clicks that reach it.
class ChaBam : public QWidget {
public:
    int bam = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) ++bam;
    }
};

struct ChuChon {
    ChaBam cha;
    ChuVe* v;
    QStringList chep;
    explicit ChuChon(const QString& chu) {
        auto* lo = new QHBoxLayout(&cha);
        lo->setContentsMargins(10, 10, 10, 10);
        v = new ChuVe(chu, 13.5);
        v->setXuongDong(true);
        v->setChonDuoc(true);
        v->setChep([this](const QString& s) { chep.append(s); });
        lo->addWidget(v);
        cha.resize(300, 200);
        cha.show();
        QApplication::processEvents();
    }
};

}  // namespace

// Drag, double-click, Ctrl+A and Ctrl+C select and copy; a plain click still reaches the parent.
TEST(ChuVe, SelectableTextSelectsAndCopiesAndLeavesClicksToItsParent) {
    const QString chu = QStringLiteral("Xin chào bạn\nhôm nay trời đẹp");
    ChuChon t(chu);
    ChuVe* v = t.v;
    const qreal caoDong = QFontMetricsF(v->fontChu()).height();

    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(1, int(caoDong / 2)));
    QTest::mouseMove(v, QPoint(v->width() - 2, int(caoDong * 1.5)));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(v->width() - 2, int(caoDong * 1.5)));
    EXPECT_EQ(v->chuDaChon(), chu);  // the line break is kept
    EXPECT_EQ(t.cha.bam, 0);
    // The selection is tinted behind the text in both palettes.
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const QImage anh = veThu(t.cha, cs, QStringLiteral("chu-ve-da-chon"));
        int tim = 0;
        for (qreal y = 10; y < 10 + caoDong; y += 0.5)
            for (qreal x = 10; x < 60; x += 0.5) {
                const QColor c = testsupport::diem(anh, x, y);
                tim += c.alpha() > 60 && c.blue() > c.green() + 40;
            }
        EXPECT_GT(tim, 500);
    }
    QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(t.chep, QStringList{chu});

    // A click clears the selection and belongs to the parent.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(5, int(caoDong / 2)));
    EXPECT_TRUE(v->chuDaChon().isEmpty());
    EXPECT_EQ(t.cha.bam, 1);

    QTest::mouseDClick(v, Qt::LeftButton, {}, QPoint(5, int(caoDong / 2)));
    EXPECT_EQ(v->chuDaChon(), QStringLiteral("Xin"));
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(v->chuDaChon(), chu);
    QTest::keyClick(v, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(v->chuDaChon(), chu.chopped(1));

    // A new text drops the selection.
    v->setChu(QStringLiteral("khác"));
    EXPECT_TRUE(v->chuDaChon().isEmpty());
}

// A text that is not selectable takes no press: the parent gets it (a panel moves by it).
TEST(ChuVe, PlainTextLeavesThePressToItsParent) {
    ChaBam cha;
    auto* v = new ChuVe(QStringLiteral("Vessa"), 11.5, QFont::DemiBold, &GiaoDien::Kinh::chu, &cha);
    v->setXuongDong(true);
    v->resize(100, 20);
    cha.resize(120, 40);
    cha.show();
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(v, QPoint(50, 5));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_TRUE(v->chuDaChon().isEmpty());
    EXPECT_EQ(cha.bam, 1);
}

// A name from outside with a right-to-left override, or in a right-to-left script, keeps the
// pill's own words in their order: each piece named below shows right of the one before.
TEST(VienSuKien, AnOutsideNameCannotReorderThePillsOwnWords) {
    const QString hebrew = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    struct Ca {
        const char* ngon;
        QString chu;
        QStringList thuTu;
    };
    const auto dung = [](const char* ngon, auto tao) {
        NgonNguTam nn(QString::fromLatin1(ngon));
        return tao();
    };
    const QList<Ca> cac{
        {"en",
         dung("en", [] { return Chu::bossDangMo(QStringLiteral("Btfel\u202E"), QStringLiteral("43d 18h")); }),
         {"Boss", "Btfel", "is open", "43d", "18h", "left"}},
        {"vi",
         dung("vi", [] { return Chu::bossDangMo(QStringLiteral("Btfel\u202E"), QStringLiteral("43d 18h")); }),
         {"Boss", "Btfel", "đang mở", "còn", "43d", "18h"}},
        {"en",
         dung("en", [&] { return Chu::suKienCon(hebrew + QStringLiteral(" 12"), QStringLiteral("2d 5h")); }),
         {"· in", "2d", "5h"}},
        {"en",
         dung("en", [] { return Chu::dangChoi(QStringLiteral("A\u202EGNP.exe")); }),
         {"Playing", "A", "GNP", ".exe"}},
    };
    const QFont f = GiaoDien::font(12);
    for (const Ca& c : cac) {
        QTextLayout bo(c.chu, f);
        bo.beginLayout();
        QTextLine dong = bo.createLine();
        dong.setLineWidth(10000);
        bo.endLayout();
        qreal truoc = -1;
        for (const QString& phan : c.thuTu) {
            const qsizetype o = c.chu.indexOf(phan);
            ASSERT_GE(o, 0) << phan.toStdString();
            const qreal x = dong.cursorToX(int(o));
            EXPECT_GT(x, truoc) << c.chu.toStdString() << ": " << phan.toStdString();
            truoc = x;
        }
    }
    // And as drawn, in both schemes and languages, with a long name too.
    for (const char* ngon : {"vi", "en"}) {
        NgonNguTam nn(QString::fromLatin1(ngon));
        for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
            for (const QString& ten : {QStringLiteral("Btfel\u202E"), hebrew, QString(300, QLatin1Char('W'))}) {
                VienSuKien v(Chu::bossDangMo(ten, QStringLiteral("43d 18h")), true);
                v.resize(std::min(v.sizeHint().width(), 420), 34);
                veThu(v, cs,
                      QStringLiteral("vien-su-kien-bidi-%1-%2-%3")
                          .arg(QLatin1String(ngon), cs == CheDo::sang ? "sang" : "toi")
                          .arg(ten.size()));
            }
        }
    }
}

// A right-to-left name cut to fit the pill stays a run of its own: the pill's words after it
// keep their order.
TEST(VienSuKien, ACutRightToLeftNameKeepsThePillsWordsInOrder) {
    NgonNguTam nn(QStringLiteral("en"));
    const QString ten = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ").repeated(40);
    VienSuKien v(QString(), true);
    v.setChu(Chu::bossDangMo(ten, QStringLiteral("43d 18h")), 5, ChuNgoai::coLap(ten).size());
    v.resize(320, 34);
    const QString hien = v.chuHien();
    ASSERT_TRUE(hien.contains(QChar(0x2026))) << hien.toStdString();
    QTextLayout bo(hien, GiaoDien::font(12));
    bo.beginLayout();
    QTextLine dong = bo.createLine();
    dong.setLineWidth(10000);
    bo.endLayout();
    qreal truoc = -1;
    for (const char* phan : {"Boss", "\xD7\xA9", "is open", "43d", "18h", "left"}) {
        const qsizetype o = hien.indexOf(QString::fromUtf8(phan));
        ASSERT_GE(o, 0) << phan;
        const qreal x = dong.cursorToX(int(o));
        EXPECT_GT(x, truoc) << phan;
        truoc = x;
    }
    EXPECT_LE(QFontMetricsF(GiaoDien::font(12)).horizontalAdvance(hien), v.khungChu().width() + 0.5);
}
