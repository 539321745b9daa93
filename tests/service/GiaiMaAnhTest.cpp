#include "service/GiaiMaAnh.h"

#include "service/TaiKhoan.h"
#include "support/HinhMau.h"
#include "support/HinhMauKieu.h"

#include <gtest/gtest.h>

#include <QHash>

#include <png.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

using namespace testsupport;

namespace {

constexpr int toiDa = GiaiMaAnh::canhToiDa;
constexpr int canh = TaiKhoan::anhCanh;
const QColor xanh(30, 120, 200);
const QColor do_(200, 40, 40);

// Blue with a red square over its middle half.
HinhMau hinh(int rong, int cao = 0) {
    cao = cao ? cao : rong;
    return {{rong, cao}, xanh, {rong / 4, cao / 4, rong / 2, cao / 2}, do_};
}

// Black with a white square over its middle half, for greys.
HinhMau xam(int rong) {
    return {{rong, rong}, Qt::black, {rong / 4, rong / 4, rong / 2, rong / 2}, Qt::white};
}

HinhMau trongSuot(int rong) {
    return {{rong, rong}, Qt::transparent, {rong / 4, rong / 4, rong / 2, rong / 2}, do_};
}

KieuJpeg kieu(int ngang, int doc, bool luyTien) {
    KieuJpeg k;
    k.ngang = ngang;
    k.doc = doc;
    k.luyTien = luyTien;
    return k;
}

// With an alpha that falls to clear from half way out: opaque at the centre, clear at the corners.
HinhMau mem(int rong) {
    HinhMau h = hinh(rong);
    h.mem = true;
    return h;
}

// With `so` more colours along the bottom row.
HinhMau them(HinhMau h, int so) {
    h.them = so;
    return h;
}

// A palette of `so` colours, all its pixels black.
QByteArray bangMau(int rong, int so) {
    return webpBienDoi({rong, rong}, {3}, false, so);
}

// Frames of an animation on a square screen: the first red over the middle, the later ones blue
// over it again.
QList<KhungMau> khungDo(int so, int rong, int dau) {
    QList<KhungMau> k{{{(rong - dau) / 2, (rong - dau) / 2, dau, dau}, do_}};
    for (int i = 1; i < so; ++i) k.append({{rong / 2 - 64 + i % 2 * 2, rong / 2 - 64, 128, 128}, xanh});
    return k;
}

bool gan(QRgb a, const QColor& b) {
    return qAbs(qRed(a) - b.red()) <= 8 && qAbs(qGreen(a) - b.green()) <= 8 && qAbs(qBlue(a) - b.blue()) <= 8 &&
           qAlpha(a) == b.alpha();
}

// The pictures of 4096² are made once: writing them is slow under the sanitizers.
const QByteArray& mau(const char* ten, const std::function<QByteArray()>& lam) {
    static QHash<QByteArray, QByteArray> da;
    if (!da.contains(ten)) da.insert(ten, lam());
    return *da.find(ten);
}

struct Ca {
    const char* ten;
    std::function<QByteArray()> lam;
    int ra;             // the avatar's side; 0 when refused
    QColor giua = do_;  // at the avatar's centre
    QColor goc = xanh;  // near its corner
    int cat = 0;        // bytes left when cut short inside the first image; half when 0
};

// A failure names the case.
void PrintTo(const Ca& ca, std::ostream* ra) {
    *ra << ca.ten;
}

const Ca cacCa[] = {
    {"PNG 16-bit RGBA", [] { return pngMau(hinh(toiDa), 16); }, canh},
    {"PNG interlaced", [] { return pngMau(hinh(toiDa), 8, true); }, canh},
    {"PNG 16-bit interlaced, wide", [] { return pngMau(hinh(toiDa, 600), 16, true); }, canh},
    {"PNG smaller than the avatar", [] { return pngMau(hinh(100, 60)); }, 60},
    {"PNG grey 1-bit", [] { return pngKieu(xam(1024), PNG_COLOR_TYPE_GRAY, 1); }, canh, Qt::white, Qt::black},
    {"PNG grey 2-bit interlaced", [] { return pngKieu(xam(1024), PNG_COLOR_TYPE_GRAY, 2, true); }, canh, Qt::white,
     Qt::black},
    {"PNG grey 4-bit", [] { return pngKieu(xam(1024), PNG_COLOR_TYPE_GRAY, 4); }, canh, Qt::white, Qt::black},
    {"PNG grey 8-bit keyed transparent", [] { return pngKieu(xam(1024), PNG_COLOR_TYPE_GRAY, 8, false, true); }, canh,
     Qt::white, Qt::transparent},
    {"PNG grey 16-bit interlaced", [] { return pngKieu(xam(1024), PNG_COLOR_TYPE_GRAY, 16, true); }, canh, Qt::white,
     Qt::black},
    {"PNG grey and alpha 8-bit", [] { return pngKieu(trongSuot(1024), PNG_COLOR_TYPE_GRAY_ALPHA, 8); }, canh,
     QColor(200, 200, 200), Qt::transparent},
    {"PNG grey and alpha 16-bit interlaced",
     [] { return pngKieu(trongSuot(1024), PNG_COLOR_TYPE_GRAY_ALPHA, 16, true); }, canh, QColor(200, 200, 200),
     Qt::transparent},
    {"PNG RGB 8-bit", [] { return pngKieu(hinh(1024), PNG_COLOR_TYPE_RGB, 8); }, canh},
    {"PNG RGB 16-bit keyed transparent, interlaced",
     [] { return pngKieu(hinh(1024), PNG_COLOR_TYPE_RGB, 16, true, true); }, canh, do_, Qt::transparent},
    {"PNG palette 1-bit", [] { return pngKieu(hinh(1024), PNG_COLOR_TYPE_PALETTE, 1); }, canh},
    {"PNG palette 2-bit interlaced", [] { return pngKieu(hinh(1024), PNG_COLOR_TYPE_PALETTE, 2, true); }, canh},
    {"PNG palette 4-bit with transparency", [] { return pngKieu(hinh(1024), PNG_COLOR_TYPE_PALETTE, 4, false, true); },
     canh, do_, Qt::transparent},
    {"PNG palette 8-bit", [] { return pngKieu(hinh(1024), PNG_COLOR_TYPE_PALETTE, 8); }, canh},
    {"PNG RGBA 8-bit", [] { return pngKieu(trongSuot(1024), PNG_COLOR_TYPE_RGB_ALPHA, 8); }, canh, do_,
     Qt::transparent},
    // Whatever follows the last row is never unpacked, so the picture is shown without it.
    {"PNG whose image data runs on past its rows, cut short there", [] { return pngThua(hinh(600), 8 << 20, true); },
     canh, do_, xanh, 300},
    {"JPEG 4:2:0", [] { return jpegMau(hinh(toiDa), false, false); }, canh},
    {"JPEG 4:4:4, tall", [] { return jpegMau(hinh(300, toiDa)); }, canh},
    {"JPEG 4:2:2", [] { return jpegKieu(hinh(1024), kieu(2, 1, false)); }, canh},
    {"JPEG 4:4:0", [] { return jpegKieu(hinh(1024), kieu(1, 2, false)); }, canh},
    {"JPEG 4:1:1 progressive", [] { return jpegKieu(hinh(1200), kieu(4, 1, true)); }, canh},
    {"JPEG progressive 4:2:0 2048²", [] { return jpegKieu(hinh(2048), kieu(2, 2, true)); }, canh},
    {"JPEG progressive 4:2:0 1920 × 1080", [] { return jpegKieu(hinh(1920, 1080), kieu(2, 2, true)); }, canh},
    {"JPEG progressive 4:2:0 1080 × 1350", [] { return jpegKieu(hinh(1080, 1350), kieu(2, 2, true)); }, canh},
    {"JPEG progressive 4:4:4 2048²", [] { return jpegKieu(hinh(2048), kieu(1, 1, true)); }, canh},
    {"JPEG progressive grey 2048²",
     [] {
         KieuJpeg k = kieu(1, 1, true);
         k.xam = true;
         return jpegKieu(xam(2048), k);
     },
     canh, Qt::white, Qt::black},
    {"JPEG sequential, a scan per component, 4:4:4 2048²",
     [] {
         KieuJpeg k = kieu(1, 1, false);
         k.quetRieng = true;
         return jpegKieu(hinh(2048), k);
     },
     canh},
    {"JPEG CMYK with Adobe's marker",
     [] {
         KieuJpeg k = kieu(1, 1, false);
         k.cmyk = true;
         return jpegKieu(hinh(1024), k);
     },
     canh},
    {"JPEG CMYK progressive, its first component at 2 × 2, 2048²",
     [] {
         KieuJpeg k = kieu(2, 2, true);
         k.cmyk = true;
         return jpegKieu(hinh(2048), k);
     },
     canh},
    // Arithmetic coding may end its data early by the standard: cut inside the head instead.
    {"JPEG arithmetic",
     [] {
         KieuJpeg k = kieu(2, 2, false);
         k.soHoc = true;
         return jpegKieu(hinh(1024), k);
     },
     canh, do_, xanh, 100},
    {"JPEG arithmetic progressive 4:4:4 2048²",
     [] {
         KieuJpeg k = kieu(1, 1, true);
         k.soHoc = true;
         return jpegKieu(hinh(2048), k);
     },
     canh, do_, xanh, 100},
    {"JPEG without its end marker",
     [] {
         KieuJpeg k = kieu(2, 2, false);
         k.thieuCuoi = true;
         return jpegKieu(hinh(1024), k);
     },
     canh},
    {"JPEG progressive without its end marker",
     [] {
         KieuJpeg k = kieu(2, 2, true);
         k.thieuCuoi = true;
         return jpegKieu(hinh(1200), k);
     },
     canh},
    // 96 MB of coefficients at 4096², 32 MiB for CMYK at 2048²: more than the bound.
    {"JPEG progressive 4:4:4 4096²", [] { return jpegMau(hinh(toiDa), true); }, 0},
    {"JPEG CMYK progressive 4:4:4:4 2048²",
     [] {
         KieuJpeg k = kieu(1, 1, true);
         k.cmyk = true;
         return jpegKieu(hinh(2048), k);
     },
     0},
    // The body is held while it decodes: 24 MiB of coefficients and 5 MB of body pass the bound.
    {"JPEG progressive 4:4:4 2048² with 5 MB of metadata",
     [] {
         KieuJpeg k = kieu(1, 1, true);
         k.thuaKb = 5000;
         return jpegKieu(hinh(2048), k);
     },
     0},
    {"JPEG progressive in 568 scans", [] { return jpegMau(hinh(64), true, true, true); }, 0},
    {"WebP lossy", [] { return webpMau(hinh(toiDa), false); }, canh},
    {"WebP lossy with a flat alpha",
     [] {
         HinhMau h = hinh(1024);
         h.nen.setAlpha(128);
         return webpMau(h, false);
     },
     canh, do_, QColor(15, 60, 100, 128)},  // premultiplied
    // libwebp keeps a soft alpha 4 bytes a pixel, with two planes of a byte: 12 MB at 1400², 27
    // at 2048² with the largest predictor data, 32 at 2300².
    {"WebP lossy with a soft alpha", [] { return webpMau(mem(1400), false); }, canh, do_, Qt::transparent},
    {"WebP lossy with a predicted alpha 2048²",
     [] {
         return webpAlphaDuDoan({2048, 2048});
     },
     canh, Qt::transparent, Qt::transparent},
    {"WebP lossy with a predicted alpha past the bound",
     [] {
         return webpAlphaDuDoan({2300, 2300});
     },
     0},
    // Past 256 colours, no palette: 4 bytes a pixel.
    {"WebP lossless 1920 × 1080", [] { return webpMau(them(hinh(1920, 1080), 300), true); }, canh},
    // A palette of 2, 4 or 16 colours packs 8, 4 or 2 pixels into one: 67 MB of pixels at 4096²
    // become 8.7, 17 and 34; one of 17 packs none: 34 MB at 2896².
    {"WebP palette of 2 colours 4096²", [] { return webpMau(hinh(toiDa), true); }, canh},
    {"WebP palette of 4 colours 4096²", [] { return bangMau(toiDa, 4); }, canh, Qt::black, Qt::black},
    {"WebP palette of 16 colours 2896²", [] { return bangMau(2896, 16); }, canh, Qt::black, Qt::black},
    {"WebP palette of 16 colours 4096²", [] { return bangMau(toiDa, 16); }, 0},
    {"WebP palette of 17 colours 2048²", [] { return bangMau(2048, 17); }, canh, Qt::black, Qt::black},
    {"WebP palette of 17 colours 2896²", [] { return bangMau(2896, 17); }, 0},
    // The transforms' data and the group map take up to 0.75 bytes a pixel besides the 4 of the
    // pixels: 20 MB at 2048², 31 at 2560².
    {"WebP lossless, transforms' data at its largest",
     [] {
         return webpBienDoi({2048, 2048});
     },
     canh, Qt::black, Qt::black},
    {"WebP lossless, transforms' data at its largest, past the bound",
     [] {
         return webpBienDoi({2560, 2560});
     },
     0},
    {"WebP lossless 4096²",
     [] {
         return webpBienDoi({toiDa, toiDa});
     },
     0},
    {"WebP lossless of 10 Huffman groups",
     [] {
         return webpNhieuNhom({200, 200}, 10);
     },
     200, Qt::black, Qt::black},
    // libwebp builds the tables of every group first, some 12 kB each: 25 MB for 2,000, 30 for
    // 2,400.
    {"WebP lossless of 2,000 Huffman groups",
     [] {
         return webpNhieuNhom({200, 200}, 2000);
     },
     200, Qt::black, Qt::black},
    {"WebP lossless of 2,400 Huffman groups",
     [] {
         return webpNhieuNhom({200, 200}, 2400);
     },
     0},
    // Past 1,000 groups, or past the picture's pixels, libwebp builds only the groups the map
    // names; at or under both it builds them all: with 2000² pixels, 30 MB.
    {"WebP lossless naming Huffman group 60,000 in one pixel",
     [] {
         return webpNhieuNhom({200, 200}, 1, 60000);
     },
     200, Qt::black, Qt::black},
    {"WebP lossless 2000² naming Huffman group 1,000 in one pixel",
     [] {
         return webpNhieuNhom({2000, 2000}, 1, 1000);
     },
     canh, Qt::black, Qt::black},
    {"WebP lossless 2000² naming Huffman group 999 in one pixel",
     [] {
         return webpNhieuNhom({2000, 2000}, 1, 999);
     },
     0},
    {"WebP lossless of 400 pixels naming Huffman group 400",
     [] {
         return webpNhieuNhom({20, 20}, 1, 400);
     },
     20, Qt::black, Qt::black},
    {"WebP lossless of 400 pixels naming Huffman group 399",
     [] {
         return webpNhieuNhom({20, 20}, 1, 399);
     },
     20, Qt::black, Qt::black},
    {"WebP lossless whose group map's distance code names a symbol past its alphabet",
     [] {
         return webpNhieuNhom({200, 200}, 10, -1, true);
     },
     200, Qt::black, Qt::black},
    {"WebP animated: the first frame",
     [] {
         return webpDong({toiDa, toiDa}, khungDo(200, toiDa, 1000));
     },
     canh, do_, Qt::transparent, 60},
    {"WebP animated: a pixel on a 4096² canvas",
     [] {
         return webpDong({toiDa, toiDa}, {{{2048, 2048, 1, 1}, do_}});
     },
     canh, do_, Qt::transparent},
    {"GIF animated: the first frame",
     [] {
         return gifMau({toiDa, toiDa}, khungDo(120, toiDa, toiDa / 2));
     },
     canh, do_, Qt::transparent, 1000},
    {"GIF interlaced, on a wide screen",
     [] {
         return gifMau({toiDa, 1000}, {{{1548, 0, 1000, 1000}, do_}}, true);
     },
     canh, do_, do_},
};

}  // namespace

// Each case a test of its own, so that the pictures are made in several processes side by side.
class GiaiMaAnhTest : public ::testing::TestWithParam<Ca> {};

// Every form the caps allow, at their largest: the centre square shrunk to the avatar while it is
// read (the centre red, the corner what the picture has there), or refused where the decoder
// would hold more than its bound.
TEST_P(GiaiMaAnhTest, EveryFormAtTheCapsDecodesToTheAvatarOrIsRefused) {
    const Ca& c = GetParam();
    const QByteArray& than = mau(c.ten, c.lam);
    ASSERT_FALSE(than.isEmpty());
    ASSERT_LE(than.size(), TaiKhoan::anhToiDaByte);
    const QImage anh = GiaiMaAnh::doc(than, canh);
    if (c.ra == 0) {
        EXPECT_TRUE(anh.isNull());
        return;
    }
    ASSERT_EQ(anh.size(), QSize(c.ra, c.ra));
    EXPECT_EQ(anh.depth(), 32);
    EXPECT_TRUE(gan(anh.pixel(c.ra / 2, c.ra / 2), c.giua)) << Qt::hex << anh.pixel(c.ra / 2, c.ra / 2);
    EXPECT_TRUE(gan(anh.pixel(3, 3), c.goc)) << Qt::hex << anh.pixel(3, 3);
}

// Cut short: no picture. Broken after a sound start: no crash, and never more than the avatar.
TEST_P(GiaiMaAnhTest, TruncatedOrBrokenPicturesAreRefused) {
    const Ca& c = GetParam();
    const QByteArray& than = mau(c.ten, c.lam);
    EXPECT_TRUE(GiaiMaAnh::doc(than.left(c.cat ? c.cat : than.size() / 2), canh).isNull());
    EXPECT_TRUE(GiaiMaAnh::doc(than.left(40), canh).isNull());
    QByteArray hong = than;
    for (qsizetype i = 20; i < hong.size(); i += 7) hong[i] = char(hong[i] ^ 0x5a);
    const QImage anh = GiaiMaAnh::doc(hong, canh);
    EXPECT_LE(anh.width(), canh);
    EXPECT_LE(anh.height(), canh);
}

namespace {

// A 640 × 480 picture whose centre square holds a red bar over the top quarter of its left half.
HinhMau vach() {
    return {{640, 480}, xanh, {80, 0, 240, 120}, do_};
}

// Where the bar is seen under each orientation, in eighths of the avatar: turned and mirrored as
// every viewer shows it.
constexpr QPoint thayVach[8] = {{3, 1}, {5, 1}, {5, 7}, {3, 7}, {1, 3}, {7, 3}, {7, 5}, {1, 5}};

void vachTai(const QImage& anh, int huong) {
    ASSERT_EQ(anh.size(), QSize(canh, canh));
    for (int i = 0; i < 8; ++i) {
        const QPoint p = thayVach[i] * canh / 8;
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(gan(anh.pixel(p), i + 1 == huong ? do_ : xanh)) << Qt::hex << anh.pixel(p);
    }
}

}  // namespace

// A phone stores its picture as the sensor saw it and names the turn that shows it upright: the
// avatar is shown as every viewer shows the picture, from a JPEG's Exif segment or a WebP's EXIF
// chunk, in either byte order.
TEST(GiaiMaAnhTest, ExifOrientationShowsThePictureUpright) {
    for (int huong = 1; huong <= 8; ++huong) {
        SCOPED_TRACE(huong);
        KieuJpeg k;
        k.huong = huong;
        vachTai(GiaiMaAnh::doc(jpegKieu(vach(), k), canh), huong);
        k.luyTien = true;
        vachTai(GiaiMaAnh::doc(jpegKieu(vach(), k), canh), huong);
        vachTai(GiaiMaAnh::doc(webpExif(webpMau(vach(), false), huong), canh), huong);
    }
    vachTai(GiaiMaAnh::doc(jpegKieu(vach(), {}), canh), 1);
}
// The case's number and its name in letters and digits.
std::string tenCa(const ::testing::TestParamInfo<Ca>& ca) {
    std::string ten = std::to_string(ca.index) + "_";
    for (const char* k = ca.param.ten; *k; ++k) ten += std::isalnum(uchar(*k)) ? *k : '_';
    return ten;
}

INSTANTIATE_TEST_SUITE_P(MoiDang, GiaiMaAnhTest, ::testing::ValuesIn(cacCa), tenCa);
