// Memory and time of one request against a host that streams a body without end, on loopback:
// - bounded: the program's bounded request with the service client's cap (4 MB) and deadline;
// - bounded, main thread held 5 s: the same while the thread that reads the body is busy;
// - unbounded: a plain request read whole at its end with only an idle time-out, as the program
//   made them before, given 10 s.
// Reports the rise of the process's peak resident memory (VmHWM, reset before each run) and the
// time the request took.
#include "core/GoiMang.h"

#include "BoNho.h"
#include "ChayBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A host that answers every connection with a head and then 64 KiB pieces until the client goes.
class NguonVoTan {
public:
    NguonVoTan() {
        nghe_ = socket(AF_INET, SOCK_STREAM, 0);
        const int mot = 1;
        setsockopt(nghe_, SOL_SOCKET, SO_REUSEADDR, &mot, sizeof mot);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(nghe_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(nghe_, 8);
        socklen_t n = sizeof a;
        getsockname(nghe_, reinterpret_cast<sockaddr*>(&a), &n);
        cong_ = ntohs(a.sin_port);
        luong_ = std::thread([this] { chay(); });
    }
    ~NguonVoTan() {
        dung_ = true;
        shutdown(nghe_, SHUT_RDWR);
        close(nghe_);
        luong_.join();
    }
    quint16 cong() const { return cong_; }

private:
    void chay() {
        const std::string dau = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
        const std::vector<char> phan(64 * 1024, ' ');
        while (!dung_) {
            const int k = accept(nghe_, nullptr, nullptr);
            if (k < 0) return;
            char doc[4096];
            if (recv(k, doc, sizeof doc, 0) <= 0) {
                close(k);
                continue;
            }
            bool ok = send(k, dau.data(), dau.size(), MSG_NOSIGNAL) > 0;
            while (ok && !dung_) ok = send(k, phan.data(), phan.size(), MSG_NOSIGNAL) > 0;
            close(k);
        }
    }
    int nghe_ = -1;
    quint16 cong_ = 0;
    std::atomic<bool> dung_{false};
    std::thread luong_;
};

// One host without end and the client's manager for one benchmark.
struct Ben {
    NguonVoTan nguon;
    QNetworkAccessManager nam;
    QUrl url{QStringLiteral("http://127.0.0.1:%1/").arg(nguon.cong())};
};

QCoro::Task<void> goiMotLan(QNetworkAccessManager* nam, QUrl url, bool* xong, GoiMang::KetQua::Loi* loi) {
    const GoiMang::KetQua kq = co_await GoiMang::goi(nam, QNetworkRequest(url), "GET", std::nullopt,
                                                     {std::chrono::milliseconds(15000), 4 * 1024 * 1024});
    *loi = kq.loi;
    *xong = true;
}

void chayDen(const bool& xong) {
    while (!xong) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void BM_CoGioiHan(benchmark::State& state) {
    const bool giuLuong = state.range(0) != 0;
    Ben ben;
    for (auto _ : state) {
        datLaiDinh();
        const qint64 truoc = truongKb("VmHWM:");
        QElapsedTimer dong;
        dong.start();
        bool xong = false;
        GoiMang::KetQua::Loi loi = GoiMang::KetQua::Loi::khong;
        goiMotLan(&ben.nam, ben.url, &xong, &loi);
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
    for (auto _ : state) {
        datLaiDinh();
        const qint64 truoc = truongKb("VmHWM:");
        QNetworkRequest yc(ben.url);
        yc.setTransferTimeout(15000);
        QNetworkReply* r = ben.nam.get(yc);
        bool xong = false;
        QObject::connect(r, &QNetworkReply::finished, [&] { xong = true; });
        QTimer::singleShot(10000, r, [r] { r->abort(); });
        chayDen(xong);
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        r->deleteLater();
    }
}
BENCHMARK(BM_KhongGioiHan)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return chayBench<QCoreApplication>(argc, argv);
}
