// Taking the clipboard snapshot of another application on an X server of the bench's own
// (Xvfb, with the program's windows on it through Qt's xcb platform):
// - a 3840 x 2160 picture held by xclip (as a PNG) and by a Qt application (in every image format
//   Qt writes, each made when asked for): read through Qt's clipboard on the main thread, as the
//   program used to, and through the snapshot reader; the main thread's longest stall;
// - an owner that never answers (a hung application): what each way costs;
// - a whole quick-translate run on the copy path with the 4K picture on the clipboard: the time
//   from the double tap to the translation request (fake service on 127.0.0.1), and the picture
//   back on the clipboard afterwards.
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/XcbHelpers.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeTranslate.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"
#include "translate/BongDich.h"
#include "translate/ClipboardCu.h"
#include "translate/DichNhanh.h"
#include "BigPicture.h"
#include "TestClipboardOwner.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace std::chrono_literals;

testsupport::Xvfb* xvfb = nullptr;
QByteArray png;

using xcbtest::bigPicture;
using xcbtest::bigPng;

// Waits until another client holds the clipboard with `format` on it.
void waitForOwner(const QString& format) {
    testsupport::spinUntil(
        [&] {
            return !QGuiApplication::clipboard()->ownsClipboard() && QGuiApplication::clipboard()->mimeData() &&
                   QGuiApplication::clipboard()->mimeData()->formats().contains(format);
        },
        20000);
}

// A Qt application that copied a 4K picture: it offers it in every image format Qt writes, each
// made when asked for (this bench started again as that application).
struct QtImageOwner {
    QProcess p;
    QtImageOwner() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(xvfb->display));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {"--owner-image"});
        p.waitForStarted();
        waitForOwner("image/bmp");
    }
    ~QtImageOwner() {
        p.kill();
        p.waitForFinished(5000);
    }
};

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
        waitForOwner("image/png");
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
template <typename Work> double longestStallMs(Work work) {
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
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

template <typename Owner> void BM_SnapshotQtMainThread4K(benchmark::State& state) {
    Owner owner;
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

template <typename Owner> void BM_SnapshotWorker4K(benchmark::State& state) {
    QtPasteboard b(xvfb->display);
    for (auto _ : state) {
        // A fresh owner each time: one still busy with a format asked for before answers nothing else.
        state.PauseTiming();
        Owner owner;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Pasteboard::Formats got;
        const double stall = longestStallMs(
            [&] { got = testsupport::syncWait(b.readFormats(std::chrono::milliseconds(ClipboardCu::hanMs))).formats; });
        report(state, double(t.nsecsElapsed()) / 1e9, stall);
        const auto it = std::find_if(got.begin(), got.end(), [](const auto& f) { return f.first == "image/png"; });
        state.counters["formats"] = double(got.size());
        state.counters["png_byte_identical"] = it != got.end() && it->second == png ? 1 : 0;
        state.counters["has_bmp"] =
            std::any_of(got.begin(), got.end(), [](const auto& f) { return f.first == "image/bmp"; }) ? 1 : 0;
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
        const double stall = longestStallMs(
            [&] { testsupport::syncWait(b.readFormats(std::chrono::milliseconds(ClipboardCu::hanMs))); });
        report(state, double(t.nsecsElapsed()) / 1e9, stall);
    }
}

// The double tap starts the run; the application answers the copy shortcut at once with the
// selected text; the clock stops when the translation request reaches the service.
template <typename Owner> void BM_DoubleTapToRequest4K(benchmark::State& state) {
    testsupport::FakeTranslate fake;
    QElapsedTimer t;
    qint64 requestAt = -1;
    fake.translateWith([&](const QString&, const QString&) -> std::optional<std::pair<QString, QString>> {
        if (requestAt < 0) requestAt = t.nsecsElapsed();
        return std::pair<QString, QString>{"Xin chào", "en"};
    });
    for (auto _ : state) {
        Owner owner;
        std::unique_ptr<xcbtest::TestClipboardOwner> app;
        auto poster = std::make_shared<FakeKeyPoster>();
        DichNhanh::MoiTruong mt;
        mt.phimGia = poster;
        mt.banTam = std::make_shared<QtPasteboard>(xvfb->display);
        poster->onPost = [&](char c) {
            if (c == 'c')
                app = std::make_unique<xcbtest::TestClipboardOwner>(
                    xvfb->display, QList<xcbtest::TestClipboardOwner::Format>{{"UTF8_STRING", "Hello"}});
        };
        DichNhanh d(true, QString(), mt);
        requestAt = -1;
        t.start();
        const double stall = longestStallMs([&] {
            d.chay();
            testsupport::spinUntil([&] { return requestAt >= 0; }, 20000);
        });
        report(state, double(requestAt) / 1e9, stall);
        testsupport::spinUntil([&] { return !d.dangChay(); }, 20000);
        if (requestAt < 0) {
            std::fprintf(stderr, "bubble: %s\n", qPrintable(d.bong().model().noiDung()));
            state.SkipWithError("no request reached the service");
        }
        // The run pasted its translation and put the picture back.
        const Pasteboard::Formats after = testsupport::syncWait(mt.banTam->readFormats(5s)).formats;
        const auto it = std::find_if(after.begin(), after.end(), [](const auto& f) { return f.first == "image/png"; });
        state.counters["restored_png_byte_identical"] = it != after.end() && it->second == png ? 1 : 0;
        state.counters["restored_formats"] = double(after.size());
        state.counters["pasted"] = double(poster->posted.count('v'));
    }
}

}  // namespace

BENCHMARK(BM_SnapshotQtMainThread4K<XclipOwner>)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotWorker4K<XclipOwner>)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotQtMainThread4K<QtImageOwner>)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotWorker4K<QtImageOwner>)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HungOwnerQtMainThread)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HungOwnerWorker)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleTapToRequest4K<XclipOwner>)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleTapToRequest4K<QtImageOwner>)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--owner-image") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication owner(argc, argv);
        QGuiApplication::clipboard()->setImage(bigPicture());
        return owner.exec();
    }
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
