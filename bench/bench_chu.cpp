// Long texts in views, as the main thread pays for them: a wrapped text of 1 MB (a notification,
// an assistant answer) and a one-line text of 10 MB (a name in the top bar, on the account page)
// laid out and drawn the first time and then on every later tick; the quick-translate bubble
// with 10 M characters shown and drawn; the account page's notification list opened with 10,000
// notifications (made, laid out at the page's width and its first screen drawn), and a tick with
// a notification of 1 MB on it.
#include "pages/MucThongBao.h"
#include "translate/BongDich.h"
#include "ui/ChuVe.h"
#include "ui/VienPc.h"
#include "ui/VienSuKien.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int rongTrang = 704;

QString chuDai(qsizetype n) {
    const QString tu = QStringLiteral("Nhiệt độ máy cao quá mức cho phép, hãy kiểm tra quạt. ");
    QString s;
    s.reserve(n + tu.size());
    while (s.size() < n) s += tu;
    s.truncate(n);
    return s;
}

// Draws what a window `w × h` shows of the widget, from its top.
void ve(QWidget& w, int rong, int cao) {
    QImage dich(rong, cao, QImage::Format_ARGB32_Premultiplied);
    dich.fill(Qt::transparent);
    w.render(&dich, QPoint(), QRegion(0, 0, rong, cao), QWidget::RenderFlags());
    benchmark::DoNotOptimize(dich.constBits());
}

std::unique_ptr<ChuVe> chuXuongDong(const QString& chu) {
    auto v = std::make_unique<ChuVe>(chu, 13.5);
    v->setXuongDong(true);
    return v;
}

// A tick with a 1 MB wrapped text already shown: the layout asks its height, the view is drawn.
void BM_ChuXuongDong1MBNhip(benchmark::State& st) {
    const QString chu = chuDai(1 << 20);
    auto v = chuXuongDong(chu);
    // What a layout asks the first time.
    benchmark::DoNotOptimize(v->sizeHint());
    v->resize(rongTrang, v->heightForWidth(rongTrang));
    ve(*v, rongTrang, 600);
    for (auto _ : st) {
        v->setChu(chu);
        benchmark::DoNotOptimize(v->heightForWidth(rongTrang));
        benchmark::DoNotOptimize(v->sizeHint());
        ve(*v, rongTrang, 600);
    }
}
BENCHMARK(BM_ChuXuongDong1MBNhip)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first showing of a 1 MB wrapped text.
void BM_ChuXuongDong1MBDauTien(benchmark::State& st) {
    const QString chu = chuDai(1 << 20);
    for (auto _ : st) {
        auto v = chuXuongDong(chu);
        benchmark::DoNotOptimize(v->sizeHint());
        v->resize(rongTrang, v->heightForWidth(rongTrang));
        ve(*v, rongTrang, 600);
    }
}
BENCHMARK(BM_ChuXuongDong1MBDauTien)->Unit(benchmark::kMillisecond)->Iterations(1);

// A tick with a 10 MB one-line text (a name): set again, measured, drawn.
void BM_ChuMotDong10MBNhip(benchmark::State& st) {
    const QString chu = chuDai(10 << 20);
    ChuVe v(chu, 22);
    v.resize(400, 30);
    for (auto _ : st) {
        v.setChu(chu);
        benchmark::DoNotOptimize(v.sizeHint());
        ve(v, 400, 30);
    }
}
BENCHMARK(BM_ChuMotDong10MBNhip)->Unit(benchmark::kMillisecond)->Iterations(3);

// The top bar's pills on a tick with a 10 MB event line and machine name.
void BM_VienDai10MBNhip(benchmark::State& st) {
    const QString chu = chuDai(10 << 20);
    VienSuKien suKien(chu, false);
    VienPc pc(chu, QStringLiteral("CPU 50° · GPU 40°"), true);
    suKien.resize(300, 34);
    pc.resize(300, 34);
    for (auto _ : st) {
        suKien.setChu(chu);
        pc.setTen(chu);
        benchmark::DoNotOptimize(suKien.sizeHint());
        benchmark::DoNotOptimize(pc.sizeHint());
        ve(suKien, 300, 34);
        ve(pc, 300, 34);
    }
}
BENCHMARK(BM_VienDai10MBNhip)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bubble with a 10 M-character translation: shown (measured), then drawn.
void BM_BongDich10MBHien(benchmark::State& st) {
    const QString chu = chuDai(10'000'000);
    BongModel m;
    m.dat(QStringLiteral("Dịch nhanh"), chu, QStringLiteral("Bấm để chép"), true);
    BongView v(m, {});
    v.resize(BongView::rong, 260);
    benchmark::DoNotOptimize(v.caoVua());
    ve(v, BongView::rong, 260);
    for (auto _ : st) {
        benchmark::DoNotOptimize(v.caoVua());
        ve(v, BongView::rong, 260);
    }
}
BENCHMARK(BM_BongDich10MBHien)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the account page's notifications with 10,000 of them.
void BM_ThongBao10000Mo(benchmark::State& st) {
    QList<ThongTin::ThongBao> ds;
    for (int i = 0; i < 10'000; ++i) {
        ThongTin::ThongBao tb;
        tb.id = QString::number(i);
        tb.noiDung = QStringLiteral("Bạn có lời mời tham gia giải đấu mới số ") + QString::number(i);
        tb.luc = QStringLiteral("2025-03-04T05:06:07Z");
        ds.append(tb);
    }
    for (auto _ : st) {
        MucThongBao muc;
        muc.datDs(ds);
        const int cao = muc.heightForWidth(rongTrang);
        muc.resize(rongTrang, cao > 0 ? cao : muc.sizeHint().height());
        ve(muc, rongTrang, 600);
    }
}
BENCHMARK(BM_ThongBao10000Mo)->Unit(benchmark::kMillisecond)->Iterations(1);

// A tick with a notification of 1 MB on the account page: its first screen drawn again.
void BM_ThongBao1MBNhip(benchmark::State& st) {
    ThongTin::ThongBao tb;
    tb.id = QStringLiteral("dai");
    tb.noiDung = chuDai(1 << 20);
    tb.luc = QStringLiteral("2025-03-04T05:06:07Z");
    MucThongBao muc;
    muc.datDs({tb});
    muc.resize(rongTrang, muc.heightForWidth(rongTrang));
    ve(muc, rongTrang, 600);
    for (auto _ : st) {
        muc.datDs({tb});
        benchmark::DoNotOptimize(muc.heightForWidth(rongTrang));
        ve(muc, rongTrang, 600);
    }
}
BENCHMARK(BM_ThongBao1MBNhip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
