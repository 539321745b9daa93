// The quit with network calls in flight, as the program quits: the event loop ends, the calls are
// ended and their threads joined, and main returns (the exit handlers run).
//   bench_thoat thoat URL CALLS QUIT_MS   starts CALLS calls to URL (the service's 15 s deadline
//                                         and 4 MB cap), quits after QUIT_MS; prints the monotonic
//                                         time of the quit in nanoseconds, so that whoever runs it
//                                         measures from there to the exit
//   bench_thoat han URL MS...             one call to URL for each deadline MS, all at once;
//                                         prints each call's deadline, length and result
// Run by bench/goimang-thoat.sh, which puts hosts and a nameserver that never answers in place.
// Built against a tree without the calls' quit and resolver (the figure before them), it quits as
// that program did.
#include "core/GoiMang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QCoro/QCoroTask>

#if __has_include("platform/linux/GetaddrinfoResolver.h")
#include "platform/linux/GetaddrinfoResolver.h"
#define QUORVEL_THOAT_MOI 1
#endif

#include <time.h>

#include <cstdio>
#include <memory>

namespace {

long long bayGio() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

QCoro::Task<void> goiMot(QUrl url, GoiMang::GioiHan gh, int* conLai) {
    QElapsedTimer dong;
    dong.start();
    const GoiMang::KetQua kq = co_await GoiMang::goi(nullptr, QNetworkRequest(url), "GET", std::nullopt, gh);
    std::printf("han %lld ms: %lld ms, %s\n", static_cast<long long>(gh.han.count()),
                static_cast<long long>(dong.elapsed()), qPrintable(kq.duoc() ? QStringLiteral("ok") : kq.moTa));
    std::fflush(stdout);
    if (--*conLai == 0) QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList thamSo = QCoreApplication::arguments();
    if (thamSo.size() < 4) return 2;
#ifdef QUORVEL_THOAT_MOI
    GoiMang::datTraTen(std::make_shared<GetaddrinfoResolver>());
#endif
    const QUrl url(thamSo.at(2));
    std::vector<QCoro::Task<void>> cuoc;
    int conLai = 0;
    if (thamSo.at(1) == QStringLiteral("thoat")) {
        conLai = thamSo.at(3).toInt();
        for (int i = 0; i < thamSo.at(3).toInt(); ++i)
            cuoc.push_back(goiMot(url, {std::chrono::milliseconds(15000), 4 << 20}, &conLai));
        QTimer::singleShot(thamSo.value(4).toInt(), [] {
            std::printf("quit %lld\n", bayGio());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    } else {
        conLai = int(thamSo.size()) - 3;
        for (int i = 3; i < thamSo.size(); ++i)
            cuoc.push_back(goiMot(url, {std::chrono::milliseconds(thamSo.at(i).toInt())}, &conLai));
    }
    const int ma = QCoreApplication::exec();
#ifdef QUORVEL_THOAT_MOI
    GoiMang::dungHet();
#endif
    return ma;
}
