// Memory and time of one request against a host that streams a body without end, on loopback:
// - bounded: the program's bounded request with the service client's cap (4 MB) and deadline;
// - bounded, main thread held 5 s: the same while the thread that reads the body is busy;
// - unbounded: a plain request read whole at its end with only an idle time-out, as the program
//   made them before, given 10 s.
// Reports the rise of the process's peak resident memory (VmHWM, reset before each run) and the
// time the request took.
// Also:
// - a capped compressed reply: the main thread's longest block (how late a 10 ms timer fired)
//   and the CPU time it spent while ten requests each get a gzip bomb of 8 MiB or 1 GiB, or a
//   plain 6.5 MB body, against the service client's 4 MB cap;
// - a head without end: the peak and kept memory while a host sends header lines for as long as
//   the request lets it (a 20 s deadline), for a request read whole and for a download;
// - the service client reading a 4 MB JSON reply of small objects (as large as its cap allows):
//   the main thread's longest block and CPU time.
#include "core/GoiMang.h"
#include "service/BiMat.h"
#include "service/MayChu.h"

#include "support/FakeMachineIdentity.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeSecretStore.h"
#include "support/FakeVelmora.h"
#include "support/NguonNhanh.h"

#include "BoNho.h"
#include "ChayBench.h"
#include "TreChinh.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <thread>

namespace {

// One host without end for one benchmark.
struct Ben {
    testsupport::NguonNhanh nguon;
    QUrl url{nguon.url() + QStringLiteral("/")};
};

// The service client's deadline and cap.
const GoiMang::GioiHan gioiHanDichVu{std::chrono::milliseconds(15000), 4 * 1024 * 1024};

QCoro::Task<void> goiMotLan(QObject* chu, QUrl url, GoiMang::GioiHan gh, bool* xong, GoiMang::KetQua::Loi* loi) {
    const GoiMang::KetQua kq = co_await GoiMang::goi(chu, QNetworkRequest(url), "GET", std::nullopt, gh);
    *loi = kq.loi;
    *xong = true;
}

// Runs the event loop until `xong`, sleeping while nothing happens, so the main thread's CPU
// time is what the events cost.
void chayDen(const bool& xong) {
    while (!xong) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void BM_CoGioiHan(benchmark::State& state) {
    const bool giuLuong = state.range(0) != 0;
    Ben ben;
    QObject chu;
    for (auto _ : state) {
        datLaiDinh();
        const qint64 truoc = truongKb("VmHWM:");
        QElapsedTimer dong;
        dong.start();
        bool xong = false;
        GoiMang::KetQua::Loi loi = GoiMang::KetQua::Loi::khong;
        goiMotLan(&chu, ben.url, gioiHanDichVu, &xong, &loi);
        if (giuLuong) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::seconds(5));
        }
        chayDen(xong);
        state.counters["ms"] = double(dong.elapsed());
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        state.counters["qua_lon"] = loi == GoiMang::KetQua::Loi::quaLon ? 1 : 0;
    }
}
BENCHMARK(BM_CoGioiHan)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KhongGioiHan(benchmark::State& state) {
    Ben ben;
    QNetworkAccessManager nam;
    for (auto _ : state) {
        datLaiDinh();
        const qint64 truoc = truongKb("VmHWM:");
        QNetworkRequest yc(ben.url);
        yc.setTransferTimeout(15000);
        QNetworkReply* r = nam.get(yc);
        bool xong = false;
        QObject::connect(r, &QNetworkReply::finished, [&] { xong = true; });
        QTimer::singleShot(10000, r, [r] { r->abort(); });
        chayDen(xong);
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        r->deleteLater();
    }
}
BENCHMARK(BM_KhongGioiHan)->Iterations(1)->Unit(benchmark::kMillisecond);

// The CPU time the calling thread has spent, in ms.
double cpuLuongMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The reply as the host sends it; without a stated length the cap meets the body as it comes.
QByteArray traLoiTho(const testsupport::FakeVelmora::Reply& r, bool doDai) {
    QByteArray tho = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
    for (const auto& h : r.headers) tho += h.first + ": " + h.second + "\r\n";
    if (doDai) tho += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    return tho + "\r\n" + r.body;
}

void BM_KhoiChinhNen(benchmark::State& state) {
    using Reply = testsupport::FakeVelmora::Reply;
    const QByteArray tho = state.range(0) == 0   ? traLoiTho(Reply::gzipBomb(qint64(8) << 20), true)
                           : state.range(0) == 1 ? traLoiTho(Reply::gzipBomb(qint64(1) << 30), true)
                                                 : traLoiTho(Reply::raw(200, QByteArray(6'500'000, ' ')), false);
    const auto nguon = testsupport::NguonNhanh::traLoi(tho);
    const QUrl url(nguon.url() + QStringLiteral("/tai-khoan"));
    QObject chu;
    for (auto _ : state) {
        TreChinh tre;
        tre.batDau();
        const double cpu = cpuLuongMs();
        int quaLon = 0;
        for (int i = 0; i < 10; ++i) {
            bool xong = false;
            GoiMang::KetQua::Loi loi = GoiMang::KetQua::Loi::khong;
            goiMotLan(&chu, url, gioiHanDichVu, &xong, &loi);
            chayDen(xong);
            quaLon += loi == GoiMang::KetQua::Loi::quaLon ? 1 : 0;
        }
        tre.dung();
        state.counters["cpu_chinh_ms"] = (cpuLuongMs() - cpu) / 10;
        state.counters["khoi_max_ms"] = tre.treMaxMs();
        state.counters["qua_lon"] = quaLon;
    }
}
BENCHMARK(BM_KhoiChinhNen)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

QCoro::Task<void> taiMotLan(QObject* chu, QUrl url, QString tep, GoiMang::GioiHan gh, bool* xong,
                            GoiMang::KetQua::Loi* loi) {
    const GoiMang::KetQua kq = co_await GoiMang::taiVe(chu, QNetworkRequest(url), tep, gh);
    *loi = kq.loi;
    *xong = true;
}

void BM_DauVoTan(benchmark::State& state) {
    const bool taiVe = state.range(0) != 0;
    const GoiMang::GioiHan gh{std::chrono::milliseconds(20000), 4 * 1024 * 1024,
                              std::chrono::milliseconds(taiVe ? 600000 : 0)};
    QTemporaryDir thu;
    for (auto _ : state) {
        auto nguon = testsupport::NguonNhanh::dauVoTan();
        const QUrl url(nguon.url() + QStringLiteral("/q.zip"));
        QObject chu;
        datLaiDinh();
        const qint64 truoc = truongKb("VmRSS:");
        QElapsedTimer dong;
        dong.start();
        bool xong = false;
        GoiMang::KetQua::Loi loi = GoiMang::KetQua::Loi::khong;
        if (taiVe)
            taiMotLan(&chu, url, thu.filePath(QStringLiteral("q.zip")), gh, &xong, &loi);
        else
            goiMotLan(&chu, url, gh, &xong, &loi);
        chayDen(xong);
        state.counters["ms"] = double(dong.elapsed());
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        // What stays once the request is over and its pieces have gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.counters["con_MB"] = double(truongKb("VmRSS:") - truoc) / 1024.0;
        state.counters["dau_MB"] = double(nguon.daGui()) / (1024.0 * 1024.0);
        state.counters["loi"] = double(int(loi));
    }
}
BENCHMARK(BM_DauVoTan)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

QCoro::Task<void> docJson(MayChu* may, bool* xong, int* ma) {
    const MayChu::KetQua kq = co_await may->goiJson(QStringLiteral("/api/thiet-bi/tai-khoan"));
    *ma = kq.ma;
    *xong = true;
}

void BM_DocJsonLon(benchmark::State& state) {
    QByteArray json = "{\"ds\":[";
    while (json.size() < 4'000'000) json += R"({"ten":"abc","so":12345,"x":[1,2,3]},)";
    json.chop(1);
    json += "]}";
    const auto nguon = testsupport::NguonNhanh::traLoi(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
        "Connection: close\r\nContent-Length: " +
        QByteArray::number(json.size()) + "\r\n\r\n" + json);
    // The client reads its token file from the home folder: a temporary one.
    QTemporaryDir nha;
    qputenv("HOME", nha.path().toUtf8());
    qputenv("XDG_DATA_HOME", nha.filePath(QStringLiteral("data")).toUtf8());
    qputenv("BRISNEL_TEVRIK_URL", nguon.url().toUtf8());
    auto kho = std::make_shared<FakeSecretStore>();
    kho->hold(QByteArray(64, 'a'));
    MayChu may(std::make_shared<FakeMachineIdentity>(), std::make_shared<FakeNetworkAddresses>(),
               std::make_shared<BiMat>(kho, nha.filePath(QStringLiteral("bi-mat.txt"))));
    for (auto _ : state) {
        TreChinh tre;
        tre.batDau();
        const double cpu = cpuLuongMs();
        int ma = 0;
        for (int i = 0; i < 5; ++i) {
            bool xong = false;
            docJson(&may, &xong, &ma);
            chayDen(xong);
        }
        tre.dung();
        state.counters["cpu_chinh_ms"] = (cpuLuongMs() - cpu) / 5;
        state.counters["khoi_max_ms"] = tre.treMaxMs();
        state.counters["http"] = ma;
    }
    qunsetenv("BRISNEL_TEVRIK_URL");
}
BENCHMARK(BM_DocJsonLon)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return chayBench<QCoreApplication>(argc, argv);
}
