// Taking the clipboard snapshot of another application on an X server of the bench's own
// (Xvfb, with the program's windows on it through Qt's xcb platform):
// - a 3840 x 2160 PNG held by xclip: read through Qt's clipboard on the main thread, as the
//   program used to, and through the snapshot reader; the main thread's longest stall;
// - an owner that never answers (a hung application): what each way costs;
// - a whole quick-translate run on the copy path with the 4K image on the clipboard: the time
//   from the double tap to the translation request (fake service on 127.0.0.1).
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/XcbHelpers.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeTranslate.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"
#include "translate/ClipboardCu.h"
#include "translate/DichNhanh.h"
#include "TestClipboardOwner.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

testsupport::Xvfb* xvfb = nullptr;
QByteArray png;

QByteArray bigPng() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = (x * 255 / image.width()) << 16 | (y * 255 / image.height()) << 8 | ((seed >> 24) & 0x3f);
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 90);
    return out;
}

// xclip holding the picture until someone else takes the clipboard.
struct XclipOwner {
    QTemporaryDir dir;
    QProcess p;
    XclipOwner() {
        QFile f(dir.filePath("4k.png"));
        f.open(QIODevice::WriteOnly);
        f.write(png);
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(xvfb->display));
        p.setProcessEnvironment(env);
        p.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", f.fileName()});
        p.waitForStarted();
        // Owned once xclip answers for it.
        testsupport::spinUntil([] { return QGuiApplication::clipboard()->mimeData() &&
                                            QGuiApplication::clipboard()->mimeData()->formats().contains("image/png"); },
                               10000);
    }
    ~XclipOwner() {
        p.kill();
        p.waitForFinished(5000);
    }
};

// An application that took the clipboard and then stopped answering anything.
struct HungOwner {
    xcb_connection_t* c = Xcb::connect(xvfb->display);
    HungOwner() {
        const xcb_window_t w = xcbtest::createWindow(c);
        xcb_set_selection_owner(c, w, Xcb::atom(c, "CLIPBOARD"), XCB_CURRENT_TIME);
        xcbtest::roundTrip(c);
    }
    ~HungOwner() { xcb_disconnect(c); }
};

// The main thread's longest time without turning its event loop, while `work` runs.
template <typename Work>
double longestStallMs(Work work) {
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.restart());
    });
    since.start();
    tick.start(5);
    work();
    longest = std::max(longest, since.elapsed());
    return double(longest);
}

void report(benchmark::State& state, double seconds, double stallMs) {
    state.SetIterationTime(seconds);
    state.counters["main_thread_stall_ms"] = stallMs;
}

void BM_SnapshotQtMainThread4K(benchmark::State& state) {
    XclipOwner owner;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qsizetype bytes = 0;
        // As the program used to: every format through Qt, on the main thread.
        const double stall = longestStallMs([&] {
            const QMimeData* m = QGuiApplication::clipboard()->mimeData();
            for (const QString& f : m->formats()) bytes += m->data(f).size();
        });
        report(state, double(t.nsecsElapsed()) / 1e9, stall);
        state.counters["bytes"] = double(bytes);
    }
}

void BM_SnapshotWorker4K(benchmark::State& state) {
    XclipOwner owner;
    QtPasteboard b(xvfb->display);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Pasteboard::Formats got;
        const double stall = longestStallMs([&] { got = testsupport::syncWait(b.readFormats(std::chrono::milliseconds(ClipboardCu::hanMs))); });
        report(state, double(t.nsecsElapsed()) / 1e9, stall);
        const bool same = got.size() == 1 && got.first().second == png;
        state.counters["byte_identical"] = same ? 1 : 0;
    }
}

void BM_HungOwnerQtMainThread(benchmark::State& state) {
    HungOwner owner;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double stall = longestStallMs([&] {
            const QMimeData* m = QGuiApplication::clipboard()->mimeData();
            for (const QString& f : m->formats()) m->data(f);
        });
        report(state, double(t.nsecsElapsed()) / 1e9, stall);
    }
}

void BM_HungOwnerWorker(benchmark::State& state) {
    HungOwner owner;
    QtPasteboard b(xvfb->display);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double stall = longestStallMs([&] { testsupport::syncWait(b.readFormats(std::chrono::milliseconds(ClipboardCu::hanMs))); });
        report(state, double(t.nsecsElapsed()) / 1e9, stall);
    }
}

// The double tap starts the run; the application answers the copy shortcut at once with the
// selected text; the clock stops when the translation request reaches the service.
void BM_DoubleTapToRequest4K(benchmark::State& state) {
    testsupport::FakeTranslate fake;
    QElapsedTimer t;
    qint64 requestAt = -1;
    fake.translateWith([&](const QString&, const QString&) -> std::optional<std::pair<QString, QString>> {
        if (requestAt < 0) requestAt = t.nsecsElapsed();
        return std::pair<QString, QString>{"Xin chào", "en"};
    });
    for (auto _ : state) {
        XclipOwner owner;
        std::unique_ptr<xcbtest::TestClipboardOwner> app;
        auto poster = std::make_shared<FakeKeyPoster>();
        poster->onPost = [&](char c) {
            if (c == 'c') app = std::make_unique<xcbtest::TestClipboardOwner>(xvfb->display, QList<xcbtest::TestClipboardOwner::Format>{{"UTF8_STRING", "Hello"}});
        };
        DichNhanh::MoiTruong mt;
        mt.phimGia = poster;
        mt.banTam = std::make_shared<QtPasteboard>(xvfb->display);
        DichNhanh d(true, QString(), mt);
        requestAt = -1;
        t.start();
        const double stall = longestStallMs([&] {
            d.chay();
            testsupport::spinUntil([&] { return requestAt >= 0; }, 20000);
        });
        report(state, double(requestAt) / 1e9, stall);
        testsupport::spinUntil([&] { return !d.dangChay(); }, 20000);
    }
}

}  // namespace

BENCHMARK(BM_SnapshotQtMainThread4K)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotWorker4K)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HungOwnerQtMainThread)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HungOwnerWorker)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleTapToRequest4K)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    testsupport::Xvfb x;
    if (!x.batDau(QStringLiteral("1280x720x24"))) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    xvfb = &x;
    qputenv("DISPLAY", x.display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    png = bigPng();
    std::fprintf(stderr, "4K PNG: %lld bytes\n", static_cast<long long>(png.size()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
