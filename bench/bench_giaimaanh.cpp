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
// BM_TaiKhoan does the same through the account: a read of the fake service whose snapshot names
// the picture, fetched from it and decoded, the avatar view drawn when it arrives. It runs in a
// temporary home.
#include "BoNho.h"
#include "ChayBench.h"
#include "TreChinh.h"
#include "core/Luat.h"
#include "service/BiMat.h"
#include "service/GiaiMaAnh.h"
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

// 120 frames: the first covers the screen, the others a large part of it each, near the byte cap.
QList<KhungMau> khungGif() {
    QList<KhungMau> k{{{0, 0, canh, canh}, QColor(30, 120, 200)}};
    for (int i = 1; i < 120; ++i)
        k.append({{(i * 97) % 1024, (i * 61) % 1024, canh - 1024, canh - 1024}, i % 2 ? Qt::red : Qt::green});
    return k;
}

QList<KhungMau> khungWebp() {
    QList<KhungMau> k;
    for (int i = 0; i < 200; ++i) k.append({{(i * 20) % canh, (i * 36) % canh, 1, 1}, QColor(30, 120, 200)});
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

void BM_TaiKhoan(benchmark::State& state) {
    using Reply = testsupport::FakeVelmora::Reply;
    const QByteArray than = bytes(int(state.range(0)));
    ghiNhan(state, than);
    testsupport::FakeVelmora fake;
    fake.useAsService();
    fake.reply("GET", QStringLiteral("/anh"), Reply::raw(200, than, "application/octet-stream"));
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

constexpr int soMau = int(std::size(mau));
BENCHMARK(BM_CaAnh)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnhDaiDien)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuongChinh)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaiKhoan)->DenseRange(0, soMau - 1)->Iterations(1)->Unit(benchmark::kMillisecond);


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
    fake.useAsService();
    fake.reply("GET", QStringLiteral("/anh"), Reply::paced(than, 64 * 1024));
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
