// Memory and time of one avatar decoded from the largest pictures the caps allow (4096 pixels a
// side, at most 2 MB of bytes), one form each:
// - BM_CaAnh: the picture read whole by Qt, as the program once kept it;
// - BM_AnhDaiDien: the program's decoder, which keeps the centre square at the size it is drawn.
// Counters: dinh_MB, the rise of the process's peak resident memory while decoding (VmHWM, reset
// before each run, after the allocator returned what it could); giu_MB, what stays resident while
// the image is kept; ms, the decoding time; canh, the side of the image (0: refused).
// BM_LuongChinh decodes as the account does, on a worker, while a 10 ms timer on the main thread
// notes how late it fires; the image then goes into an avatar view, which is drawn:
// tre_max_ms is the main thread's longest block from the start to 500 ms after the image came.
// BM_BangWebp prints the estimate table: for pictures of every WebP variant, at sizes where each
// estimate is tight, what the decoder estimates it holds beside what it allocates at its peak
// (libwebp with the avatar it decodes into), so that a library whose needs change shows here.
// BM_TaiKhoan does the same through the account: a read of the fake service whose snapshot names
// the picture, fetched from it and decoded, the avatar view drawn when it arrives. It runs in a
// temporary home.
#include "BoNho.h"
#include "ChayBench.h"
#include "DemCapPhat.h"
#include "TreChinh.h"
#include "core/Luat.h"
#include "service/BiMat.h"
#include "service/GiaiMaAnh.h"
#include "service/GiaiMaWebp.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "support/FakeMachineIdentity.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeSecretStore.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeVelmora.h"
#include "support/HinhMau.h"
#include "support/HinhMauKieu.h"
#include "ui/AnhDaiDien.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QImageReader>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <webp/decode.h>

#include <malloc.h>

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace {

using testsupport::HinhMau;
using testsupport::KhungMau;

// Gives back what the allocator can, resets the peak and returns the memory resident now, in kB.
qint64 datLai() {
    malloc_trim(0);
    datLaiDinh();
    return truongKb("VmRSS:");
}

constexpr int canh = GiaiMaAnh::canhToiDa;

HinhMau hinh(int c = canh, int alpha = 255) {
    return {{c, c}, QColor(30, 120, 200, alpha), {c / 4, c / 4, c / 2, c / 2}, QColor(200, 40, 40)};
}

// A photo's many colours: a grain of gradients.
HinhMau van(int rong, int cao) {
    HinhMau h{{rong, cao}, QColor(30, 120, 200), {rong / 4, cao / 4, rong / 2, cao / 2}, QColor(200, 40, 40)};
    h.van = true;
    return h;
}

// An alpha falling from opaque to clear from half way out, as encoders keep it by default.
HinhMau mem(int c) {
    HinhMau h = hinh(c);
    h.mem = true;
    return h;
}

// With `so` colours in all.
HinhMau nhieuMau(int c, int so) {
    HinhMau h = hinh(c);
    h.them = so - 2;
    return h;
}

// 120 frames: the first covers the screen, the others a large part of it each, near the byte cap.
QList<KhungMau> khungGif() {
    QList<KhungMau> k{{{0, 0, canh, canh}, QColor(30, 120, 200)}};
    for (int i = 1; i < 120; ++i)
        k.append({{(i * 97) % 1024, (i * 61) % 1024, canh - 1024, canh - 1024}, i % 2 ? Qt::red : Qt::green});
    return k;
}

// 200 frames of a pixel, or a first frame of `dau`² at the centre and 199 of a pixel.
QList<KhungMau> khungWebp(int dau = 0) {
    QList<KhungMau> k;
    if (dau) k.append({{(canh - dau) / 2, (canh - dau) / 2, dau, dau}, QColor(200, 40, 40)});
    for (int i = k.size(); i < 200; ++i) k.append({{(i * 20) % canh, (i * 36) % canh, 1, 1}, QColor(30, 120, 200)});
    return k;
}

const struct {
    const char* ten;
    std::function<QByteArray()> lam;
} mau[] = {
    {"png16 rgba", [] { return testsupport::pngMau(hinh(), 16); }},
    {"png8 interlaced", [] { return testsupport::pngMau(hinh(), 8, true); }},
    {"png8", [] { return testsupport::pngMau(hinh()); }},
    {"jpeg baseline 4:2:0", [] { return testsupport::jpegMau(hinh(), false, false); }},
    {"jpeg progressive 4:4:4", [] { return testsupport::jpegMau(hinh(), true); }},
    {"jpeg progressive 4:4:4 832", [] { return testsupport::jpegMau(hinh(832), true); }},
    {"webp lossy", [] { return testsupport::webpMau(hinh(), false); }},
    {"webp lossy alpha", [] { return testsupport::webpMau(hinh(canh, 128), false); }},
    {"webp lossy alpha 1440", [] { return testsupport::webpMau(hinh(1440, 128), false); }},
    {"webp lossless", [] { return testsupport::webpMau(hinh(), true); }},
    {"webp lossless 1000", [] { return testsupport::webpMau(hinh(1000), true); }},
    {"webp lossless 1000 grain",
     [] {
         HinhMau h = hinh(1000);
         h.van = true;
         return testsupport::webpMau(h, true);
     }},
    {"webp lossless 1200", [] { return testsupport::webpMau(van(1200, 1200), true); }},
    {"webp lossless 1920x1080", [] { return testsupport::webpMau(van(1920, 1080), true); }},
    {"webp lossless 2000", [] { return testsupport::webpMau(van(2000, 2000), true); }},
    {"webp palette 2 colours 2000", [] { return testsupport::webpMau(nhieuMau(2000, 2), true); }},
    {"webp palette 16 colours 1400", [] { return testsupport::webpMau(nhieuMau(1400, 16), true); }},
    {"webp lossy soft alpha 1400", [] { return testsupport::webpMau(mem(1400), false); }},
    {"webp lossy soft alpha 2048", [] { return testsupport::webpMau(mem(2048), false); }},
    {"webp lossless 600 of 20000 huffman groups",
     [] {
         return testsupport::webpNhieuNhom({600, 600}, 20000);
     }},
    {"webp animated 200x 1x1",
     [] {
         return testsupport::webpDong({canh, canh}, khungWebp());
     }},
    {"gif 120 frames",
     [] {
         return testsupport::gifMau({canh, canh}, khungGif());
     }},
};

QByteArray bytes(int loai) {
    static QHash<int, QByteArray> da;
    if (!da.contains(loai)) da.insert(loai, mau[loai].lam());
    return da.value(loai);
}

void ghiNhan(benchmark::State& state, const QByteArray& than) {
    state.SetLabel(std::string(mau[state.range(0)].ten) + " " + std::to_string(than.size() / 1024) + " kB");
}

void chay(benchmark::State& state, bool caAnh) {
    const QByteArray than = bytes(int(state.range(0)));
    ghiNhan(state, than);
    for (auto _ : state) {
        const qint64 truoc = datLai();
        QElapsedTimer dong;
        dong.start();
        QImage anh;
        if (caAnh) {
            QBuffer b;
            b.setData(than);
            b.open(QIODevice::ReadOnly);
            QImageReader(&b).read(&anh);
        } else {
            anh = GiaiMaAnh::doc(than, TaiKhoan::anhCanh);
        }
        state.counters["ms"] = double(dong.elapsed());
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        malloc_trim(0);
        state.counters["giu_MB"] = double(truongKb("VmRSS:") - truoc) / 1024.0;
        state.counters["canh"] = anh.width();
    }
}

void BM_CaAnh(benchmark::State& state) {
    chay(state, true);
}
void BM_AnhDaiDien(benchmark::State& state) {
    chay(state, false);
}

// Draws the avatar whenever it changes, as the account page does.
struct Xem {
    AnhDaiDien xem{QImage(), QStringLiteral("Linh"), 72};

    void ve(const QImage& anh) {
        xem.resize(72, 72);
        xem.setAnh(anh);
        QImage ra(144, 144, QImage::Format_ARGB32_Premultiplied);
        ra.setDevicePixelRatio(2);
        xem.render(&ra);
    }
};

void BM_LuongChinh(benchmark::State& state) {
    const QByteArray than = bytes(int(state.range(0)));
    ghiNhan(state, than);
    for (auto _ : state) {
        Xem xem;
        QEventLoop vong;
        QFutureWatcher<QImage> cho;
        QImage anh;
        QObject::connect(&cho, &QFutureWatcher<QImage>::finished, &vong, [&] {
            anh = cho.result();
            xem.ve(anh);
            QTimer::singleShot(500, &vong, &QEventLoop::quit);
        });
        TreChinh tre;
        tre.batDau();
        cho.setFuture(QtConcurrent::run(&GiaiMaAnh::doc, than, TaiKhoan::anhCanh));
        vong.exec();
        tre.dung();
        state.counters["tre_max_ms"] = tre.treMaxMs();
        state.counters["canh"] = anh.width();
    }
}

QCoro::Task<void> docTaiKhoan(TaiKhoan* tk, QEventLoop* vong) {
    co_await tk->doc();
    QTimer::singleShot(500, vong, &QEventLoop::quit);
}

// Makes `fake` the service: an account whose avatar is `anh` at "/anh", and a token on disk.
void tokenVaTaiKhoan(testsupport::FakeVelmora& fake, testsupport::FakeVelmora::Reply anh) {
    using Reply = testsupport::FakeVelmora::Reply;
    fake.useAsService();
    fake.reply("GET", QStringLiteral("/anh"), std::move(anh));
    const QJsonObject hoSo{{"congKhai", false}, {"ngay", 7}, {"tongPhut", 5}, {"theoGame", QJsonArray{}}};
    fake.reply("GET", QStringLiteral("/api/thiet-bi/tai-khoan"),
               Reply::json(200, QJsonObject{{"ten", "Linh"},
                                            {"handle", "linh"},
                                            {"anh", fake.url() + QStringLiteral("/anh")},
                                            {"chuaDoc", 0},
                                            {"thongBao", QJsonArray{}},
                                            {"sapToi", QJsonArray{}},
                                            {"hoSo", hoSo}}));
    QDir().mkpath(Luat::thuMucTevrik());
    QFile token(QDir(Luat::thuMucTevrik()).filePath(QStringLiteral("token.txt")));
    token.open(QIODevice::WriteOnly);
    token.write("tok-aaaaaaaaaaaaaaaaaaaaaaaa");
    token.close();
}

void BM_TaiKhoan(benchmark::State& state) {
    using Reply = testsupport::FakeVelmora::Reply;
    const QByteArray than = bytes(int(state.range(0)));
    ghiNhan(state, than);
    testsupport::FakeVelmora fake;
    tokenVaTaiKhoan(fake, Reply::raw(200, than, "application/octet-stream"));
    for (auto _ : state) {
        auto kho = std::make_shared<FakeSecretStore>();
        kho->hold(QByteArray(64, 'a'));
        MayChu may(std::make_shared<FakeMachineIdentity>(), std::make_shared<FakeNetworkAddresses>(),
                   std::make_shared<BiMat>(kho, QDir::temp().filePath(QStringLiteral("bi-mat-bench.txt"))));
        TaiKhoan tk(&may, std::make_shared<testsupport::FakeUrlOpener>());
        Xem xem;
        QObject::connect(&tk, &TaiKhoan::anhDoi, &tk, [&] { xem.ve(tk.anh()); });
        QEventLoop vong;
        TreChinh tre;
        tre.batDau();
        docTaiKhoan(&tk, &vong);
        vong.exec();
        tre.dung();
        state.counters["tre_max_ms"] = tre.treMaxMs();
        state.counters["canh"] = tk.anh().width();
    }
}

// A row of an estimate table.
struct DongBang {
    std::string ten;
    qsizetype byte = 0;    // the file's
    long long uoc = 0;     // what its decoder estimates decoding it holds; -1: unreadable
    long long doDuoc = 0;  // what decoding it allocated at its peak
    int canh = 0;          // the avatar's side; 0: refused
};

void inBang(const char* dang, const std::vector<DongBang>& bang) {
    std::printf("\n%s: what the decoder estimates it holds against what it allocates (MB)\n", dang);
    std::printf("%-48s %7s %9s %9s %6s %5s\n", "picture", "kB", "estimate", "measured", "ratio", "side");
    for (const DongBang& d : bang)
        std::printf("%-48s %7lld %9.2f %9.2f %6.3f %5d\n", d.ten.c_str(), (long long)d.byte / 1024,
                    double(d.uoc) / 1048576.0, double(d.doDuoc) / 1048576.0,
                    d.uoc > 0 ? double(d.doDuoc) / double(d.uoc) : 0.0, d.canh);
    std::fflush(stdout);
}

// libwebp decoding the centre square of a still picture into an avatar, as the decoder asks it,
// past the decoder's bound.
void webpThang(const QByteArray& than) {
    WebPDecoderConfig cfg;
    if (!WebPInitDecoderConfig(&cfg)) return;
    const auto* d = reinterpret_cast<const uint8_t*>(than.constData());
    if (WebPGetFeatures(d, size_t(than.size()), &cfg.input) != VP8_STATUS_OK) return;
    const int rong = cfg.input.width, cao = cfg.input.height, n = std::min(rong, cao);
    const int ra = std::min(n, TaiKhoan::anhCanh);
    QImage anh(ra, ra, QImage::Format_ARGB32_Premultiplied);
    cfg.options.use_cropping = 1;
    cfg.options.crop_left = (rong - n) / 2;
    cfg.options.crop_top = (cao - n) / 2;
    cfg.options.crop_width = cfg.options.crop_height = n;
    cfg.options.use_scaling = ra != n;
    cfg.options.scaled_width = cfg.options.scaled_height = ra;
    cfg.output.colorspace = MODE_bgrA;
    cfg.output.is_external_memory = 1;
    cfg.output.u.RGBA.rgba = anh.bits();
    cfg.output.u.RGBA.stride = int(anh.bytesPerLine());
    cfg.output.u.RGBA.size = size_t(anh.sizeInBytes());
    WebPDecode(d, size_t(than.size()), &cfg);
    WebPFreeDecBuffer(&cfg.output);
}

// Measured through the decoder, or past it through libwebp alone when it refuses.
DongBang dongWebp(const char* ten, const QByteArray& than) {
    DongBang d{ten, than.size(), GiaiMaWebp::boNho(than, TaiKhoan::anhCanh)};
    QImage anh;
    d.doDuoc = demCapPhat::dinhCua([&] { anh = GiaiMaAnh::doc(than, TaiKhoan::anhCanh); });
    d.canh = anh.width();
    if (anh.isNull()) d.doDuoc = demCapPhat::dinhCua([&] { webpThang(than); });
    return d;
}

void BM_BangWebp(benchmark::State& state) {
    using namespace testsupport;
    const auto bd = [](int c, std::initializer_list<int> loai, bool banDo) { return webpBienDoi({c, c}, loai, banDo); };
    const std::vector<std::pair<const char*, std::function<QByteArray()>>> mauBang = {
        {"lossy 4096", [] { return webpMau(hinh(), false); }},
        {"lossy, flat alpha 2048", [] { return webpMau(hinh(2048, 128), false); }},
        {"lossy, flat alpha 3600", [] { return webpMau(hinh(3600, 128), false); }},
        {"lossy, soft alpha 1400", [] { return webpMau(mem(1400), false); }},
        {"lossy, soft alpha 2048", [] { return webpMau(mem(2048), false); }},
        {"lossy, soft alpha 2600", [] { return webpMau(mem(2600), false); }},
        {"lossy, alpha of largest predictor data 2048",
         [] {
             return webpAlphaDuDoan({2048, 2048});
         }},
        {"lossless, photo-like 2048", [] { return webpMau(van(2048, 2048), true); }},
        {"lossless, no transform 2048", [&] { return bd(2048, {}, false); }},
        {"lossless, predictor 2048", [&] { return bd(2048, {0}, false); }},
        {"lossless, colour transform 2048", [&] { return bd(2048, {1}, false); }},
        {"lossless, subtract green 2048", [&] { return bd(2048, {2}, false); }},
        {"lossless, group map 2048", [&] { return bd(2048, {}, true); }},
        {"lossless, predictor, colour, map 2048",
         [&] {
             return bd(2048, {0, 1}, true);
         }},
        {"lossless, predictor, colour, map 2560",
         [&] {
             return bd(2560, {0, 1}, true);
         }},
        {"palette 2 colours 4096", [] { return webpMau(hinh(), true); }},
        {"palette 4 colours 4096", [] { return webpMau(nhieuMau(canh, 4), true); }},
        {"palette 16 colours 2896", [] { return webpMau(nhieuMau(2896, 16), true); }},
        {"palette 256 colours 2048", [] { return webpMau(nhieuMau(2048, 256), true); }},
        {"200x200, 2000 huffman groups",
         [] {
             return webpNhieuNhom({200, 200}, 2000);
         }},
        {"200x200, 2400 huffman groups",
         [] {
             return webpNhieuNhom({200, 200}, 2400);
         }},
        {"200x200 naming huffman group 60000",
         [] {
             return webpNhieuNhom({200, 200}, 1, 60000);
         }},
        {"2000x2000 naming huffman group 999",
         [] {
             return webpNhieuNhom({2000, 2000}, 1, 999);
         }},
        {"2000x2000 naming huffman group 1000",
         [] {
             return webpNhieuNhom({2000, 2000}, 1, 1000);
         }},
        {"animated 4096, first frame 1000 of 200",
         [] {
             return webpDong({canh, canh}, khungWebp(1000));
         }},
    };
    for (auto _ : state) {
        std::vector<DongBang> bang;
        for (const auto& [ten, lam] : mauBang) bang.push_back(dongWebp(ten, lam()));
        inBang("WebP", bang);
    }
}

constexpr int soMau = int(std::size(mau));
BENCHMARK(BM_CaAnh)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnhDaiDien)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuongChinh)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaiKhoan)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BangWebp)->Iterations(1)->Unit(benchmark::kMillisecond);


// JPEG, PNG and GIF: what each decoder is allowed and expected to hold of its own beside what it
// takes, and the peak of the account's whole path.
// - BM_UocJpegPngGif: uoc_MB, the decoder's own working set as modelled (a JPEG that libjpeg must
//   buffer: its coefficients, 128 bytes an 8 × 8 block of each component padded to its sampling;
//   PNG and GIF: their rows and sums); cho_MB, what libjpeg's memory manager is allowed
//   (GiaiMaAnh::boNhoGiaiMa: the bound less the body); do_MB, the rise of the peak resident memory
//   around the decoder call (the avatar itself, 0.3 MB, included); ms; canh (0: refused).
// - BM_TaiKhoanBoNho: the account's read, the picture fetched from a host that sends it as it is
//   taken (so the host holds no copy of its own) and decoded: dinh_MB, the rise of the peak from
//   before the read; sau_MB, what stays resident once the avatar is drawn (without trimming, as in
//   the program); canh.
namespace kieu {

using testsupport::KieuJpeg;

HinhMau anh(int rong, int cao, bool hat = false) {
    HinhMau h{{rong, cao}, QColor(30, 120, 200), {rong / 4, cao / 4, rong / 2, cao / 2}, QColor(200, 40, 40)};
    h.van = hat;
    return h;
}

KieuJpeg jpeg(int ngang, int doc, bool luyTien) {
    KieuJpeg k;
    k.ngang = ngang;
    k.doc = doc;
    k.luyTien = luyTien;
    return k;
}

QByteArray luyTien(int rong, int cao, int ngang, bool xam = false) {
    KieuJpeg k = jpeg(ngang, ngang, true);
    k.xam = xam;
    return testsupport::jpegKieu(anh(rong, cao, true), k);
}

const struct {
    const char* ten;
    std::function<QByteArray()> lam;
} mau[] = {
    {"jpeg progressive 4:2:0 1176", [] { return luyTien(1176, 1176, 2); }},
    {"jpeg progressive 4:2:0 1200", [] { return luyTien(1200, 1200, 2); }},
    {"jpeg progressive 4:2:0 1080x1350", [] { return luyTien(1080, 1350, 2); }},
    {"jpeg progressive 4:2:0 1920x1080", [] { return luyTien(1920, 1080, 2); }},
    {"jpeg progressive 4:2:0 2000", [] { return luyTien(2000, 2000, 2); }},
    {"jpeg progressive 4:4:4 840", [] { return luyTien(840, 840, 1); }},
    {"jpeg progressive 4:4:4 2048", [] { return luyTien(2048, 2048, 1); }},
    {"jpeg progressive grey 1440", [] { return luyTien(1440, 1440, 1, true); }},
    {"jpeg progressive grey 2048", [] { return luyTien(2048, 2048, 1, true); }},
    {"jpeg scan per component 4:4:4 1200",
     [] {
         KieuJpeg k = jpeg(1, 1, false);
         k.quetRieng = true;
         return testsupport::jpegKieu(anh(1200, 1200, true), k);
     }},
    {"jpeg scan per component 4:4:4 2048",
     [] {
         KieuJpeg k = jpeg(1, 1, false);
         k.quetRieng = true;
         return testsupport::jpegKieu(anh(2048, 2048, true), k);
     }},
    {"jpeg baseline without EOI 1200",
     [] {
         KieuJpeg k = jpeg(2, 2, false);
         k.thieuCuoi = true;
         return testsupport::jpegKieu(anh(1200, 1200, true), k);
     }},
    {"jpeg progressive without EOI 1200",
     [] {
         KieuJpeg k = jpeg(2, 2, true);
         k.thieuCuoi = true;
         return testsupport::jpegKieu(anh(1200, 1200, true), k);
     }},
    {"jpeg baseline exif 6 4032x3024",
     [] {
         KieuJpeg k = jpeg(2, 2, false);
         k.huong = 6;
         return testsupport::jpegKieu(anh(4032, 3024, true), k);
     }},
    {"jpeg arithmetic progressive 4:4:4 2048",
     [] {
         KieuJpeg k = jpeg(1, 1, true);
         k.soHoc = true;
         return testsupport::jpegKieu(anh(2048, 2048, true), k);
     }},
    {"jpeg cmyk progressive 4:4:4:4 2048",
     [] {
         KieuJpeg k = jpeg(1, 1, true);
         k.cmyk = true;
         return testsupport::jpegKieu(anh(2048, 2048, true), k);
     }},
    {"jpeg baseline 4:2:0 4096", [] { return testsupport::jpegKieu(anh(4096, 4096, true), jpeg(2, 2, false)); }},
    {"png rgb 2048 photo-like", [] { return testsupport::pngKieu(anh(2048, 2048, true), 2, 8); }},
    {"png rgba 16-bit interlaced 4096", [] { return testsupport::pngMau(anh(4096, 4096), 16, true); }},
    {"png followed by 1.9 GB of compressed image data",
     [] { return testsupport::pngThua(anh(600, 600), 1900LL << 20, false); }},
    {"gif 120 frames 4096",
     [] {
         return testsupport::gifMau({canh, canh}, khungGif());
     }},
};
constexpr int soMau = int(std::size(mau));

QByteArray bytes(int loai) {
    static QHash<int, QByteArray> da;
    if (!da.contains(loai)) da.insert(loai, mau[loai].lam());
    return da.value(loai);
}

// Coefficients libjpeg keeps whole for a progressive picture, or one whose first scan has not
// every component; 0 for one it decodes a row of blocks at a time.
double heSoJpeg(const QByteArray& than) {
    jpeg_decompress_struct c{};
    jpeg_error_mgr loi{};
    c.err = jpeg_std_error(&loi);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(than.constData()), static_cast<unsigned long>(than.size()));
    jpeg_read_header(&c, TRUE);
    double b = 0;
    if (c.progressive_mode || c.comps_in_scan < c.num_components) {
        for (int i = 0; i < c.num_components; ++i) {
            const jpeg_component_info& t = c.comp_info[i];
            const auto tron = [](unsigned v, int boi) {
                return double((v + unsigned(boi) - 1) / unsigned(boi) * unsigned(boi));
            };
            b += tron(t.width_in_blocks, t.h_samp_factor) * tron(t.height_in_blocks, t.v_samp_factor) * 128;
        }
    }
    jpeg_destroy_decompress(&c);
    return b;
}

// The streaming decoders' own rows and sums: PNG two rows of up to 8 bytes a pixel and zlib's
// window; GIF a row of indices and one of RGBA; both the sums of an avatar row (of every row
// when the picture is interlaced).
double uoc(const QByteArray& than) {
    const int ra = TaiKhoan::anhCanh;
    if (than.startsWith("\xff\xd8")) return heSoJpeg(than);
    if (than.startsWith("GIF")) return double(canh) * 5 + 16.0 * ra;
    const bool xenKe = than.size() > 28 && than[28] == 1;
    return 2.0 * canh * 8 + 44 * 1024 + 16.0 * ra * (xenKe ? ra : 1);
}

void BM_UocJpegPngGif(benchmark::State& state) {
    const QByteArray than = bytes(int(state.range(0)));
    state.SetLabel(std::string(mau[state.range(0)].ten) + " " + std::to_string(than.size() / 1024) + " kB");
    for (auto _ : state) {
        const qint64 truoc = datLai();
        QElapsedTimer dong;
        dong.start();
        const QImage anh = GiaiMaAnh::doc(than, TaiKhoan::anhCanh);
        state.counters["ms"] = double(dong.elapsed());
        state.counters["do_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        state.counters["uoc_MB"] = uoc(than) / (1 << 20);
        state.counters["cho_MB"] = double(GiaiMaAnh::boNhoGiaiMa(than)) / (1 << 20);
        state.counters["canh"] = anh.width();
    }
}

void BM_TaiKhoanBoNho(benchmark::State& state) {
    using Reply = testsupport::FakeVelmora::Reply;
    const QByteArray than = bytes(int(state.range(0)));
    state.SetLabel(std::string(mau[state.range(0)].ten) + " " + std::to_string(than.size() / 1024) + " kB");
    testsupport::FakeVelmora fake;
    tokenVaTaiKhoan(fake, Reply::paced(than, 64 * 1024));
    for (auto _ : state) {
        auto kho = std::make_shared<FakeSecretStore>();
        kho->hold(QByteArray(64, 'a'));
        MayChu may(std::make_shared<FakeMachineIdentity>(), std::make_shared<FakeNetworkAddresses>(),
                   std::make_shared<BiMat>(kho, QDir::temp().filePath(QStringLiteral("bi-mat-bench.txt"))));
        TaiKhoan tk(&may, std::make_shared<testsupport::FakeUrlOpener>());
        Xem xem;
        QObject::connect(&tk, &TaiKhoan::anhDoi, &tk, [&] { xem.ve(tk.anh()); });
        QEventLoop vong;
        const qint64 truoc = datLai();
        docTaiKhoan(&tk, &vong);
        vong.exec();
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        state.counters["sau_MB"] = double(truongKb("VmRSS:") - truoc) / 1024.0;
        state.counters["canh"] = tk.anh().width();
    }
}

BENCHMARK(BM_UocJpegPngGif)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaiKhoanBoNho)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace kieu

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir nha;
    for (const char* ten : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(ten, nha.path().toUtf8());
    return chayBench<QApplication>(argc, argv);
}
