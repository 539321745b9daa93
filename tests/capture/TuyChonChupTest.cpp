// How the capture run reads its options, and which sizes it refuses to draw.
#include "capture/AnhChup.h"
#include "capture/TuyChonChup.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Each row pairs a text with the number expected from it, or nullopt where the whole text is not a
// number. Presence is compared before value.
TEST(TuyChonChup, NumbersAreReadInCNotationOnly) {
    // The user's decimal comma must not change what counts as a number.
    const testsupport::CommaLocale dauPhay(LC_NUMERIC);
    // Without a decimal comma in force the rows would pass without showing anything about the
    // locale, so the test stops here.
    ASSERT_TRUE(dauPhay.active());
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* chu;
        std::optional<double> so;
    } cacCa[] = {
        {"800", 800},
        {"-12.5", -12.5},
        {"+3", 3},
        {"1e3", 1000},
        {"0x10", 16},
        {"0x1p4", 16},
        {".5", 0.5},
        {"inf", inf},
        {"-Infinity", -inf},
        {"800,5", std::nullopt},
        {" 800", std::nullopt},
        {"800 ", std::nullopt},
        {"", std::nullopt},
        {"neon", std::nullopt},
        {"12px", std::nullopt},
        {"٣", std::nullopt},
    };
    for (const auto& h : cacCa) {
        const std::optional<double> v = TuyChonChup::so(QString::fromUtf8(h.chu));
        EXPECT_EQ(v.has_value(), h.so.has_value()) << h.chu;
        // A row that disagrees on presence has already failed above; checking both sides keeps an
        // empty optional from being dereferenced.
        if (v && h.so) {
            EXPECT_EQ(*v, *h.so) << h.chu;
        }
    }
    // NaN differs even from itself, so it cannot be a table row compared with EXPECT_EQ. It still
    // counts as a number that was read.
    const std::optional<double> nan = TuyChonChup::so(QStringLiteral("nan"));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

// Width and height fall back separately: "800", "x" keeps 800 and takes the default height of 480.
// Of two style names the first wins, and case matters, so "Neon" matches nothing.
TEST(TuyChonChup, DashboardSizeAndStyle) {
    const struct {
        QStringList tuyChon;
        double rong, cao;
        // No row offers "luu" as an option: it is the fallback handed to maKieu, so getting it
        // back means that no style matched.
        const char* ma;
    } cacCa[] = {
        {{}, 1920, 480, "luu"},
        {{"neon"}, 1920, 480, "neon"},
        {{"1024", "600", "vong", "sang"}, 1024, 600, "vong"},
        {{"800", "x"}, 800, 480, "luu"},
        {{"800.75", "kinh", "neon"}, 800.75, 480, "kinh"},
        {{"Neon"}, 1920, 480, "luu"},
    };
    for (const auto& h : cacCa) {
        const QString ten = h.tuyChon.join(' ');
        EXPECT_EQ(TuyChonChup::rongBang(h.tuyChon), h.rong) << ten.toStdString();
        EXPECT_EQ(TuyChonChup::caoBang(h.tuyChon), h.cao) << ten.toStdString();
        EXPECT_EQ(TuyChonChup::maKieu(h.tuyChon, QStringLiteral("luu")), QLatin1String(h.ma)) << ten.toStdString();
    }
}

// The page comes from the first option alone, in any case, while the height is the first number
// wherever it stands: "900", "chung" gives tongQuan at 900. That first number settles the matter.
// With "300", "900" the 300 is too low and the result is 700, not 900; "nan" ends the search in
// the same way. Infinity passes through here.
TEST(TuyChonChup, PageNameAndHeight) {
    const struct {
        QStringList tuyChon;
        Trang trang;
        double cao;
    } cacCa[] = {
        {{}, Trang::tongQuan, 700},
        {{"TaiKhoan", "900"}, Trang::taiKhoan, 900},
        {{"chung", "300"}, Trang::chung, 700},
        {{"chung", "300", "900"}, Trang::chung, 700},
        {{"DOMAY", "400"}, Trang::doMay, 400},
        {{"dich", "nan", "900"}, Trang::dich, 700},
        {{"bang", "inf"}, Trang::bang, std::numeric_limits<double>::infinity()},
        {{"900", "chung"}, Trang::tongQuan, 900},
        {{"khong-co"}, Trang::tongQuan, 700},
    };
    for (const auto& h : cacCa) {
        const QString ten = h.tuyChon.join(' ');
        EXPECT_EQ(TuyChonChup::trang(h.tuyChon), h.trang) << ten.toStdString();
        EXPECT_EQ(TuyChonChup::caoTrang(h.tuyChon), h.cao) << ten.toStdString();
    }
}

// Both are matched by exact case at any position. When both languages are given the first one
// wins, and with no match the language is an empty string.
TEST(TuyChonChup, SchemeAndLanguage) {
    EXPECT_TRUE(TuyChonChup::sang({"vi", "1", "sang"}));
    EXPECT_FALSE(TuyChonChup::sang({"Sang", "toi"}));
    EXPECT_EQ(TuyChonChup::ngonNgu({"en", "vi"}), QStringLiteral("en"));
    EXPECT_EQ(TuyChonChup::ngonNgu({"sang", "vi", "en"}), QStringLiteral("vi"));
    EXPECT_EQ(TuyChonChup::ngonNgu({"EN", "Vi"}), QString());
}

// Points become pixels at scale 2, with fractions rounded: 800.75 gives 1601.5, hence 1602. A side
// may reach 16384 pixels, so 8192 points pass and 8192.5 do not. Zero, negative and non-finite
// sides are refused.
TEST(AnhChup, RefusesSizesItCannotDraw) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        QSizeF diem;
        std::optional<QSize> pixel;
    } cacCa[] = {
        {{1920, 480}, QSize(3840, 960)},
        {{800.75, 300}, QSize(1602, 600)},
        {{8192, 8192}, QSize(16384, 16384)},
        {{8192.5, 10}, std::nullopt},
        {{10, 1e12}, std::nullopt},
        {{inf, 480}, std::nullopt},
        {{480, nan}, std::nullopt},
        {{1, 1}, QSize(2, 2)},
        {{0.5, 480}, QSize(1, 960)},  // half a point is still one pixel at scale 2
        {{0, 480}, std::nullopt},
        {{-5, 480}, std::nullopt},
    };
    for (const auto& h : cacCa) {
        EXPECT_EQ(AnhChup::coPixel(h.diem), h.pixel) << h.diem.width() << "x" << h.diem.height();
        // The largest allowed image is a gigabyte: only the small ones are drawn here.
        if (!h.pixel || qint64(h.pixel->width()) * h.pixel->height() < 4'000'000) {
            // A refused size must give a null image, whose size is 0 by 0. A default QSize is -1
            // by -1, hence the explicit fallback.
            EXPECT_EQ(AnhChup::ve(h.diem, [](QPainter&) {}).size(), h.pixel.value_or(QSize(0, 0)));
        }
    }
}
