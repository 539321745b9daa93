/*
 * Checks the theme layer: palettes, gradients, images, fonts and symbol glyphs, then how a widget
 * learns its colour scheme. Plain values are compared directly, while drawing goes into an image
 * and is judged by its pixels. One test reads the program's sources under QUORVEL_SOURCE_DIR and
 * therefore needs the source tree at run time. The last tests drive CheDoMau, which consults the
 * capture override, the user's setting, the desktop's preference and the application palette in
 * that order, and passes the result to widgets below an attached window. The application palette
 * is shared state, so the test that replaces it restores it.
 */
#include "ui/CheDoMau.h"
#include "ui/GiaoDien.h"

#include "support/ChupThu.h"
#include "support/FakeColorScheme.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace GiaoDien;
using testsupport::gan;

TEST(GiaoDien, PalettesHoldTheirThirteenColours) {
    const struct {
        const char* ten;
        // A pointer to member lets one row check the same field in both palettes.
        QColor Kinh::*truong;
        QColor toi, sang;
    } cacCa[] = {
        {"nenTren", &Kinh::nenTren, {18, 44, 104}, {224, 232, 255}},
        {"nenDuoi", &Kinh::nenDuoi, {6, 13, 38}, {244, 238, 255}},
        {"the", &Kinh::the, {255, 255, 255, 18}, {255, 255, 255, 150}},
        {"theHover", &Kinh::theHover, {255, 255, 255, 28}, {255, 255, 255, 205}},
        {"chon", &Kinh::chon, {255, 255, 255, 36}, {99, 102, 241, 46}},
        {"vien", &Kinh::vien, {255, 255, 255, 34}, {40, 50, 110, 38}},
        {"vienNut", &Kinh::vienNut, {255, 255, 255, 120}, {60, 64, 120, 110}},
        {"ke", &Kinh::ke, {255, 255, 255, 24}, {40, 50, 110, 32}},
        {"chuPhu", &Kinh::chuPhu, {200, 212, 236}, {70, 76, 104}},
        {"chuNhat", &Kinh::chuNhat, {150, 166, 200}, {112, 118, 145}},
        {"chu", &Kinh::chu, {255, 255, 255}, {22, 24, 44}},
        {"o", &Kinh::o, {32, 46, 92}, {252, 252, 255}},
        {"ranh", &Kinh::ranh, {255, 255, 255, 40}, {40, 50, 110, 40}},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.ten);
        EXPECT_EQ(kinhToi.*c.truong, c.toi);
        EXPECT_EQ(kinhSang.*c.truong, c.sang);
    }
    // Addresses are compared, not values: kinh() has to return a reference to the shared palette,
    // so callers can keep it without holding a copy.
    EXPECT_EQ(&kinh(CheDo::sang), &kinhSang);
    EXPECT_EQ(&kinh(CheDo::toi), &kinhToi);
    EXPECT_EQ(g3, hong);
}

// The gradients are defined on a unit square, from 0 to 1 on each axis, and take their real size
// from the shape they fill or from theoKhung().
TEST(GiaoDien, GradientsRunBetweenTheirEnds) {
    const auto ends = [](const QLinearGradient& g) { return std::pair(g.start(), g.finalStop()); };
    EXPECT_EQ(ends(gradient()), std::pair(QPointF(0, 0), QPointF(1, 1)));
    EXPECT_EQ(ends(gradientNgang()), std::pair(QPointF(0, 0.5), QPointF(1, 0.5)));
    const QGradientStops brand{{0, g1}, {0.5, g2}, {1, g3}};
    EXPECT_EQ(gradient().stops(), brand);
    EXPECT_EQ(gradientNgang().stops(), brand);

    const QLinearGradient sang = gradientNhan(CheDo::sang);
    EXPECT_EQ(ends(sang), ends(gradientNgang()));
    EXPECT_EQ(sang.stops(), brand);
    const QLinearGradient toi = gradientNhan(CheDo::toi);
    EXPECT_EQ(ends(toi), ends(gradientNgang()));
    // The dark scheme keeps the horizontal direction and the stop positions but uses its own three
    // colours.
    EXPECT_EQ(toi.stops(), (QGradientStops{{0, QColor(165, 180, 252)}, {0.5, timNhat}, {1, hongNhat}}));

    // Filling a shape spreads the gradient over that shape: g1 at its left, g3 at its right.
    QImage anh(200, 20, QImage::Format_ARGB32_Premultiplied);
    anh.fill(Qt::transparent);
    QPainter p(&anh);
    // The rectangle starts at x = 100 on purpose. Read as plain image coordinates, a gradient from
    // 0 to 1 would already be finished there and the whole rectangle would be g3.
    p.fillRect(QRectF(100, 0, 100, 20), gradientNgang());
    p.end();
    EXPECT_TRUE(gan(anh.pixelColor(100, 10), g1, 4));
    EXPECT_TRUE(gan(anh.pixelColor(199, 10), g3, 4));
    EXPECT_EQ(anh.pixelColor(50, 10).alpha(), 0);

    // theoKhung() turns unit positions into the frame's own coordinates: y becomes 20 + 0.5 × 40 =
    // 40, and x runs from 10 to 10 + 100 = 110. The mode must change to logical as well, or these
    // numbers would be scaled a second time.
    const QLinearGradient khung = theoKhung(gradientNgang(), QRectF(10, 20, 100, 40));
    EXPECT_EQ(ends(khung), std::pair(QPointF(10, 40), QPointF(110, 40)));
    EXPECT_EQ(khung.coordinateMode(), QGradient::LogicalMode);
}

TEST(GiaoDien, ImagesLoadByNameWithoutExtension) {
    for (const QString& ten :
         {QStringLiteral("logo-brisnel-sm"), QStringLiteral("logo-brisnel-chim"), QStringLiteral("vessa-96")}) {
        SCOPED_TRACE(ten.toStdString());
        EXPECT_FALSE(anh(ten).isNull());
    }
    EXPECT_FALSE(logoSm().isNull());
    EXPECT_FALSE(logoChim().isNull());
    EXPECT_FALSE(vessa().isNull());
    // The logo keeps the proportions its frame is drawn in.
    EXPECT_NEAR(double(logoSm().width()) / logoSm().height(), 132.0 / 168.0, 0.01);
    // Each of these has to give a null image: an unknown name, a name with its extension, an empty
    // name, and a path, even one that ends in a valid name.
    for (const char* ten : {"khong-co", "logo-brisnel-sm.png", "", "../Anh/logo-brisnel-sm"}) {
        SCOPED_TRACE(ten);
        EXPECT_TRUE(anh(QString::fromUtf8(ten)).isNull());
    }
}

TEST(GiaoDien, TemplateImageIsBlackWhereTheSourceIsOpaque) {
    QImage nguon(100, 50, QImage::Format_ARGB32);
    nguon.fill(Qt::transparent);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) nguon.setPixelColor(x, y, QColor(200, 30, 90, 255));
    // Half-transparent green beside the opaque red, with the last quarter left clear, gives one
    // band for each kind of alpha.
    for (int y = 0; y < 50; ++y)
        for (int x = 50; x < 75; ++x) nguon.setPixelColor(x, y, QColor(10, 200, 10, 128));

    // Scaling 50 rows to 18 makes the width 100 × 18 / 50 = 36. The bands then meet at x = 18 and
    // x = 27, so columns 5, 22 and 33 lie well inside one band each.
    const QImage k = anhKhuon(nguon, 18);
    EXPECT_EQ(k.size(), QSize(36, 18));
    EXPECT_EQ(k.pixelColor(5, 9), QColor(0, 0, 0, 255));
    const QColor nua = k.pixelColor(22, 9);
    // The mask drops the alpha byte, leaving only the colour, which must be black although the
    // source is green here.
    EXPECT_EQ(nua.rgb() & 0xffffff, 0u);
    EXPECT_NEAR(nua.alpha(), 128, 3);
    EXPECT_EQ(k.pixelColor(33, 9).alpha(), 0);

    // The third argument is the pixel ratio: twice the pixels in each direction, with the size in
    // points unchanged.
    const QImage k2 = anhKhuon(nguon, 18, 2);
    EXPECT_EQ(k2.size(), QSize(72, 36));
    EXPECT_EQ(k2.deviceIndependentSize(), QSizeF(36, 18));
    EXPECT_TRUE(anhKhuon(QImage(), 18).isNull());
}

TEST(GiaoDien, TextIsNotoSans) {
    const QFont f = font(12.5, QFont::DemiBold, 1);
    // QFontInfo reports the font that was really found, while QFont::family() only returns the
    // name asked for. A missing font would show up here.
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(f.weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(f.letterSpacing(), 1.0);
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Noto Sans"));
    // Points are device-independent pixels: 12.5 points draw 12.5 pixels high on a 96-dpi image.
    QImage anh(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&anh);
    p.setFont(font(12.5));
    // Treated as true points, 12.5 would become 12.5 × 96 / 72 = 16.7 pixels and fail. The font is
    // read back from the painter so that it is resolved for the image.
    EXPECT_NEAR(QFontInfo(p.font()).pixelSize(), 12.5, 0.6);
}

namespace {

// Black on a transparent ground, so that any alpha above 0 counts as ink for soDiemVe().
QImage veMotKyHieu(const QString& ten) {
    QImage anh(40, 40, QImage::Format_ARGB32_Premultiplied);
    anh.fill(Qt::transparent);
    QPainter p(&anh);
    veKyHieu(p, QRectF(0, 0, 40, 40), ten, 24, QFont::Normal, Qt::black);
    return anh;
}

// Counts faint antialiased edge pixels too, so 0 means that nothing at all was drawn.
int soDiemVe(const QImage& anh) {
    int n = 0;
    for (int y = 0; y < anh.height(); ++y)
        for (int x = 0; x < anh.width(); ++x) n += anh.pixelColor(x, y).alpha() > 0;
    return n;
}

}  // namespace

TEST(GiaoDien, EverySymbolInTheTableHasAGlyph) {
    // The fonts have to be installed first, because the next line looks the symbol font up by its
    // family name.
    caiFont();
    const QRawFont raw = QRawFont::fromFont(QFont(QStringLiteral("Material Icons")));
    ASSERT_TRUE(raw.isValid());
    // Without this an empty table would pass, as the loop below would never run.
    ASSERT_FALSE(kyHieuTheoTen().isEmpty());
    for (auto it = kyHieuTheoTen().cbegin(); it != kyHieuTheoTen().cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_TRUE(raw.supportsCharacter(it.value()));
        const QImage anh = veMotKyHieu(it.key());
        EXPECT_GT(soDiemVe(anh), 40);
        // The glyph sits inside its frame, not cut off at an edge.
        for (int i = 0; i < 40; ++i) {
            // A glyph of size 24 centred in 40 leaves about 8 pixels above and below, so ink in
            // the first or last row means it is cut off or misplaced.
            EXPECT_EQ(anh.pixelColor(i, 0).alpha(), 0);
            EXPECT_EQ(anh.pixelColor(i, 39).alpha(), 0);
        }
    }
    const QString thuMuc = qEnvironmentVariable("QUORVEL_PNG_DIR");
    if (!thuMuc.isEmpty()) {
        // A sheet of every symbol beside a capital letter of the same size, to look at.
        const QStringList ten = kyHieuTheoTen().keys();
        // Each symbol takes a row of 24 points. The image has twice as many pixels each way, and
        // the ratio of 2 set below lets the drawing code keep counting in points.
        QImage to(QSize(260, 24 * int(ten.size()) + 8) * 2, QImage::Format_ARGB32_Premultiplied);
        to.setDevicePixelRatio(2);
        to.fill(Qt::white);
        QPainter p(&to);
        for (int i = 0; i < ten.size(); ++i) {
            const QRectF o(4, 4 + 24 * i, 20, 20);
            p.fillRect(o, QColor(230, 230, 250));
            veKyHieu(p, o, ten[i], 14, i % 2 ? QFont::DemiBold : QFont::Normal, Qt::black);
            p.setFont(font(14));
            p.drawText(QRectF(28, 4 + 24 * i, 230, 20), Qt::AlignVCenter, QStringLiteral("H ") + ten[i]);
        }
        p.end();
        to.save(thuMuc + QStringLiteral("/ky-hieu.png"));
    }
    // An unknown name gives code 0 and draws nothing, with no substitute glyph; an empty name
    // draws nothing either.
    EXPECT_EQ(maKyHieu(QStringLiteral("khong.co.ten")), 0u);
    EXPECT_EQ(soDiemVe(veMotKyHieu(QStringLiteral("khong.co.ten"))), 0);
    EXPECT_EQ(soDiemVe(veMotKyHieu(QString())), 0);
}

// Symbol names written next to an icon in the windows' code must be in the table.
TEST(GiaoDien, SymbolNamesInTheWindowsAreInTheTable) {
    const QRegularExpression dongIcon(QStringLiteral("icon|KyHieu"), QRegularExpression::CaseInsensitiveOption);
    // Matches quoted lower-case words joined by dots. A name without a dot is not checked, and a
    // quoted file name such as "logo.png" near an icon call would be taken for a symbol.
    const QRegularExpression ten(QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)+)\""));
    for (const char* thuMuc : {"ui", "dashboard", "translate", "assistant", "pages", "capture"}) {
        // The iterator does not descend into subfolders, so a new folder of windows has to be
        // added to the list above.
        QDirIterator it(QStringLiteral(QUORVEL_SOURCE_DIR "/") + thuMuc, {"*.cpp", "*.h"}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QStringList dong = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < dong.size(); ++i) {
                // A name passed on the line after the call's start counts too.
                if (!dong[i].contains(dongIcon) && (i == 0 || !dong[i - 1].contains(dongIcon))) continue;
                for (auto m = ten.globalMatch(dong[i]); m.hasNext();) {
                    const QString tenKyHieu = m.next().captured(1);
                    EXPECT_TRUE(kyHieuTheoTen().contains(tenKyHieu))
                        << f.fileName().toStdString() << ":" << i + 1 << " " << tenKyHieu.toStdString();
                }
            }
        }
    }
}

// The flag is taken from the widget itself or its nearest marked ancestor. An unmarked tree and a
// null widget both count as not capturing.
TEST(GiaoDien, CaptureFlagIsReadFromTheWidgetTree) {
    QWidget goc;
    auto* giua = new QWidget(&goc);
    auto* la = new QWidget(giua);
    QWidget khac;
    EXPECT_FALSE(chupAnh(la));
    EXPECT_FALSE(chupAnh(nullptr));
    datChupAnh(&goc, true);
    EXPECT_TRUE(chupAnh(la));
    EXPECT_TRUE(chupAnh(&goc));
    EXPECT_FALSE(chupAnh(&khac));
    // A nearer mark wins.
    datChupAnh(giua, false);
    EXPECT_FALSE(chupAnh(la));
}

// One CheDoMau serves all rows, so each row sets all three inputs; an empty override also clears
// the one left by an earlier row.
TEST(CheDoMau, CaptureThenSettingThenDesktopThenPalette) {
    testsupport::FakeColorScheme desktop;
    CheDoMau cd(&desktop);
    QSignalSpy doi(&cd, &CheDoMau::cheDoDoi);
    // What the application palette alone gives. It differs between machines, so the row without a
    // preference compares with this value, not with a fixed scheme.
    const CheDo mauUngDung = CheDoMau::theoMauUngDung();
    EXPECT_EQ(cd.hienTai(), mauUngDung);

    const struct {
        const char* ten;
        ColorScheme::Preference desktop;
        QString caiDat;
        std::optional<CheDo> ep;
        CheDo mongDoi;
    } cacCa[] = {
        {"desktop dark", ColorScheme::Preference::Dark, "auto", {}, CheDo::toi},
        {"desktop light", ColorScheme::Preference::Light, "auto", {}, CheDo::sang},
        {"no preference", ColorScheme::Preference::None, "auto", {}, mauUngDung},
        {"setting light over dark", ColorScheme::Preference::Dark, "sang", {}, CheDo::sang},
        {"setting dark over light", ColorScheme::Preference::Light, "toi", {}, CheDo::toi},
        {"unknown setting follows", ColorScheme::Preference::Dark, "Toi", {}, CheDo::toi},
        {"capture over setting", ColorScheme::Preference::Light, "sang", CheDo::toi, CheDo::toi},
        {"capture light", ColorScheme::Preference::Dark, "toi", CheDo::sang, CheDo::sang},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.ten);
        desktop.set(c.desktop);
        cd.datCaiDat(c.caiDat);
        cd.datEp(c.ep);
        EXPECT_EQ(cd.hienTai(), c.mongDoi);
        // The inputs change one at a time and may pass through another scheme: in "capture over
        // setting" the desktop first turns it light, then the override makes it dark again. So
        // only the last signal is compared, not the number of signals.
        if (!doi.isEmpty()) {
            EXPECT_EQ(doi.last().at(0).value<CheDo>(), cd.hienTai());
        }
    }
}

TEST(CheDoMau, SignalsOnlyRealChangesAndAttachedViewsFollow) {
    testsupport::FakeColorScheme desktop;
    // Set before the service exists, so light is its starting scheme and not a change to be
    // signalled.
    desktop.value = ColorScheme::Preference::Light;
    auto cd = std::make_unique<CheDoMau>(&desktop);
    QSignalSpy doi(cd.get(), &CheDoMau::cheDoDoi);
    QWidget goc;
    auto* la = new QWidget(new QWidget(&goc));
    cd->ganVao(&goc);
    EXPECT_EQ(cheDo(la), CheDo::sang);

    desktop.set(ColorScheme::Preference::Dark);
    EXPECT_EQ(doi.size(), 1);
    EXPECT_EQ(cheDo(la), CheDo::toi);
    cd->datCaiDat(QStringLiteral("toi"));  // same scheme: no signal
    // The setting still holds dark, so the desktop's move to light has no effect yet. It shows,
    // with the second signal, once the setting returns to auto.
    desktop.set(ColorScheme::Preference::Light);
    EXPECT_EQ(doi.size(), 1);
    cd->datCaiDat(QStringLiteral("auto"));
    EXPECT_EQ(doi.size(), 2);
    EXPECT_EQ(cheDo(la), CheDo::sang);

    // A window whose service is gone is judged by the palette, never by a dangling service.
    cd.reset();
    EXPECT_EQ(cheDo(la), CheDoMau::theoMauUngDung());
    QWidget ngoai;
    // A widget that was never attached falls back to the palette in the same way.
    EXPECT_EQ(cheDo(&ngoai), CheDoMau::theoMauUngDung());
}

TEST(CheDoMau, FollowsThePaletteWithoutADesktopPreference) {
    // With no desktop source and no setting, only the palette is left to decide.
    CheDoMau cd(nullptr);
    const QPalette cu = QGuiApplication::palette();
    QPalette toi = cu;
    toi.setColor(QPalette::Window, QColor(30, 30, 36));
    QGuiApplication::setPalette(toi);
    // Lets events posted by the palette change arrive before the scheme is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(cd.hienTai(), CheDo::toi);
    QPalette sang = cu;
    sang.setColor(QPalette::Window, QColor(240, 240, 240));
    QGuiApplication::setPalette(sang);
    QCoreApplication::processEvents();
    EXPECT_EQ(cd.hienTai(), CheDo::sang);
    // Later tests in the same process read this palette too, so the original has to come back.
    QGuiApplication::setPalette(cu);
}
