// One full dashboard frame with the demonstration snapshot, as the dashboard window draws it
// once a second: 1920 × 480 (wide layout) and 2560 × 1440 (medium layout), at scale 1 and 2.
// Every frame gets a new snapshot (the time, the readings and the history move on), so only
// what truly stays between frames is reused.
#include "ChayBench.h"
#include "dashboard/BangPhuView.h"
#include "ui/GiaoDien.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

DuLieuBang khung(const DuLieuBang& goc, int i) {
    DuLieuBang du = goc;
    du.bayGio = goc.bayGio.addSecs(i);
    SoDo d = *goc.d;
    d.cpuDo = *d.cpuDo + (i % 7) * 0.3;
    d.gpuDo = *d.gpuDo + (i % 5) * 0.4;
    d.cpuTai = *d.cpuTai + (i % 11);
    d.gpuTai = *d.gpuTai - (i % 3);
    du.d = d;
    du.mangVao = *goc.mangVao + i * 1024.0;
    du.lichSu.append(du.lichSu.takeFirst());
    return du;
}

// The target of a board of this size at this scale.
QImage dichVe(const QSizeF& co, double tiLe) {
    QImage dich(QSize(qRound(co.width() * tiLe), qRound(co.height() * tiLe)), QImage::Format_ARGB32_Premultiplied);
    dich.setDevicePixelRatio(tiLe);
    return dich;
}

// One frame. The first makes the kept background image and touches every page of the target;
// the window pays that once per size and style, so it is drawn before the measured frames.
void veMotKhung(BangPhuView& bang, QImage& dich, const QSizeF& co) {
    QPainter p(&dich);
    bang.ve(p, co);
}

// Frames of the demonstration board in one style at one size and scale, each with a new snapshot.
void veKhung(benchmark::State& state, const KieuBang& kieu, const QSizeF& co, double tiLe) {
    QImage dich = dichVe(co, tiLe);
    const DuLieuBang goc = DuLieuBang::mau();
    BangPhuView bang(kieu, goc);
    veMotKhung(bang, dich, co);
    int i = 0;
    for (auto _ : state) {
        bang.datDuLieu(khung(goc, ++i));
        veMotKhung(bang, dich, co);
        benchmark::DoNotOptimize(dich.constBits());
    }
}

void BM_BangKhung(benchmark::State& state) {
    veKhung(state, KieuBang::theoMa(QStringLiteral("toi")),
            QSizeF(static_cast<double>(state.range(0)), static_cast<double>(state.range(1))),
            static_cast<double>(state.range(2)));
}

// Every style at 1920 × 480, scale 2; "neon" is the heaviest (translucent cards over a
// gradient and glowing full rings).
void BM_BangKhungKieu(benchmark::State& state) {
    const KieuBang& kieu = KieuBang::tatCa().at(state.range(0));
    state.SetLabel(kieu.ma.toStdString());
    veKhung(state, kieu, QSizeF(1920, 480), 2);
}

// Runs `viec` on a worker of the shared pool, as the dashboard window draws, and waits for it on
// a semaphore: a future's wait would take a task not yet started back onto this thread.
void trenLuong(const std::function<void()>& viec) {
    QSemaphore xong;
    QThreadPool::globalInstance()->start([&xong, &viec] {
        viec();
        xong.release();
    });
    xong.acquire();
}

// Every style at 1920 × 480, scale 2, and the medium layout at 2560 × 1440, drawn as the
// dashboard window draws them: on a worker of the shared pool, where the painter fills on one
// thread. The time is the frame's whole time; the CPU time is the whole process's.
void BM_BangKhungLuong(benchmark::State& state) {
    const int kieu = static_cast<int>(state.range(0));
    const KieuBang& k = KieuBang::tatCa().at(kieu < 0 ? 0 : kieu);
    const QSizeF co = kieu < 0 ? QSizeF(2560, 1440) : QSizeF(1920, 480);
    state.SetLabel((k.ma + (kieu < 0 ? QStringLiteral(" 2560x1440") : QString())).toStdString());
    QImage dich = dichVe(co, 2);
    const DuLieuBang goc = DuLieuBang::mau();
    BangPhuView bang(k, goc);
    GiaoDien::caiFont();
    trenLuong([&] { veMotKhung(bang, dich, co); });
    int i = 0;
    for (auto _ : state) {
        trenLuong([&] {
            bang.datDuLieu(khung(goc, ++i));
            veMotKhung(bang, dich, co);
        });
        benchmark::DoNotOptimize(dich.constBits());
    }
}

// Frames as the dashboard window draws them once a second after its first: on a worker, into
// the older of its two RGB32 buffers, over what this frame changes and what the frame on screen
// changed. Every snapshot here moves everything on (time, readings, history), so every tile that
// shows them is drawn again; only what lies between the tiles is left as it was.
void BM_BangKhungSong(benchmark::State& state) {
    const int kieu = static_cast<int>(state.range(0));
    const KieuBang& k = KieuBang::tatCa().at(kieu < 0 ? 0 : kieu);
    const QSizeF co = kieu < 0 ? QSizeF(2560, 1440) : QSizeF(1920, 480);
    state.SetLabel((k.ma + (kieu < 0 ? QStringLiteral(" 2560x1440") : QString())).toStdString());
    const QSize diem = (co * 2).toSize();
    QImage dem[2] = {QImage(diem, QImage::Format_RGB32), QImage(diem, QImage::Format_RGB32)};
    DuLieuBang du = DuLieuBang::mau();
    const DuLieuBang goc = du;
    BangPhuView bang(k, du);
    GiaoDien::caiFont();
    const auto ve = [&](QImage& anh, const QRegion& vung) {
        anh.setDevicePixelRatio(2);
        QPainter p(&anh);
        bang.ve(p, co, vung);
    };
    // Both buffers hold a whole frame, as after the window's first two.
    trenLuong([&] {
        ve(dem[0], QRegion());
        ve(dem[1], QRegion());
    });
    const qint64 phut = BangPhuView::gioChayHeThong() / 60;
    QRegion truoc;
    int i = 0;
    for (auto _ : state) {
        trenLuong([&] {
            DuLieuBang moi = khung(goc, ++i);
            const QRegion doi = bang.vungVeLai(co, BangPhuView::oDoi(du, moi, phut, phut));
            bang.datDuLieu(moi);
            du = std::move(moi);
            ve(dem[i % 2], doi + truoc);
            truoc = doi;
        });
        benchmark::DoNotOptimize(dem[i % 2].constBits());
    }
}

// The empty board (no reading, no game, no history): the floor of a frame.
void BM_BangTrong(benchmark::State& state) {
    const QSizeF co(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)));
    const double tiLe = static_cast<double>(state.range(2));
    QImage dich = dichVe(co, tiLe);
    DuLieuBang du;
    du.bayGio = QDateTime::currentDateTime();
    BangPhuView bang(KieuBang::theoMa(QStringLiteral("toi")), du);
    veMotKhung(bang, dich, co);
    for (auto _ : state) {
        veMotKhung(bang, dich, co);
        benchmark::DoNotOptimize(dich.constBits());
    }
}

}  // namespace

BENCHMARK(BM_BangTrong)
    ->ArgNames({"w", "h", "scale"})
    ->Args({1920, 480, 2})
    ->Args({2560, 1440, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BangKhung)
    ->ArgNames({"w", "h", "scale"})
    ->Args({1920, 480, 1})
    ->Args({1920, 480, 2})
    ->Args({2560, 1440, 1})
    ->Args({2560, 1440, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BangKhungKieu)->ArgName("style")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BangKhungLuong)
    ->ArgName("style")
    ->DenseRange(-1, 4)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BangKhungSong)
    ->ArgName("style")
    ->DenseRange(-1, 4)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return chayBench<QApplication>(argc, argv);
}
