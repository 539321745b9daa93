// Memory of one avatar decoded from pictures within the caps (4096 pixels a side), each of
// a few hundred kB at most:
// - whole: the picture read whole and kept, as the program did before;
// - avatar: the program's decoder, which keeps the centre square at the size it is drawn.
// Reports the rise of the process's peak resident memory while decoding (VmHWM, reset before
// each run) and what stays resident while the image is kept (after the allocator returns what
// it can), and the decoding time.
#include "BoNho.h"
#include "ChayBench.h"
#include "service/GiaiMaAnh.h"
#include "service/TaiKhoan.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// Gives back what the allocator can, resets the peak and returns the memory resident now, in kB.
qint64 datLai() {
    malloc_trim(0);
    datLaiDinh();
    return truongKb("VmRSS:");
}

constexpr int canh = GiaiMaAnh::canhToiDa;

QByteArray ghi(const QImage& anh, const char* dang, int chatLuong = -1) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, dang);
    w.setQuality(chatLuong);
    w.write(anh);
    return b.data();
}

QImage hinh(QImage::Format f) {
    QImage anh(canh, canh, f);
    anh.fill(QColor(30, 120, 200));
    QPainter p(&anh);
    p.setBrush(Qt::red);
    p.drawEllipse(100, 100, canh - 1000, canh - 1000);
    return anh;
}

// The largest screen a GIF may name, holding one pixel.
QByteArray gif() {
    QByteArray g("GIF89a");
    const auto u16 = [&g](int v) { g.append(char(v & 255)).append(char(v >> 8)); };
    u16(canh);
    u16(canh);
    g.append("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    g.append(',');
    for (const int v : {0, 0, 1, 1}) u16(v);
    g.append("\x00\x02\x02\x4c\x01\x00;", 7);
    return g;
}

QByteArray mau(int loai) {
    switch (loai) {
    case 0: return ghi(hinh(QImage::Format_RGBA64), "png");
    case 1: return ghi(hinh(QImage::Format_ARGB32), "png");
    case 2: return ghi(hinh(QImage::Format_RGB32), "jpeg", 80);
    case 3: return ghi(hinh(QImage::Format_RGB32), "webp", 100);
    default: return gif();
    }
}

const char* const ten[] = {"png16", "png8", "jpeg", "webp", "gif"};

void chay(benchmark::State& state, bool caAnh) {
    const QByteArray than = mau(int(state.range(0)));
    state.SetLabel(std::string(ten[state.range(0)]) + " " + std::to_string(than.size() / 1024) + " kB");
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
BENCHMARK(BM_CaAnh)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnhDaiDien)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return chayBench<QGuiApplication>(argc, argv);
}
