// The local display server under load: 50 connections in flight on loopback (shared by a few
// client threads), each a single reading request sent as soon as the previous one has been
// answered and closed, while a new reading is published every second. Reports requests per
// second and latency percentiles of whole requests (connect to the server's close), for 1, 2
// (the default) and 4 serving threads.
//
// Then the display's reading requests while 300 slow connections each send a byte of a request
// that never ends every 0.15 s (and come back at their next byte when dropped): latency of the
// display's requests, how many slow connections were dropped to make room, and the server's own
// share of a core (the process's time less the clients' threads).
//
// Then 2,000 connections from one address that send nothing, opened at once: how long the
// display's reading request, sent right after them, takes.
//
// The same file builds the server of an earlier commit beside this one (see CMakeLists.txt and
// webnha-truoc-sau.sh), so both are measured under the same load.
#include "lanserver/BanSao.h"
#include "lanserver/WebNha.h"

#include "ChayBench.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using DongHo = std::chrono::steady_clock;

constexpr int soKhach = 50;      // connections in flight
constexpr int soLuongKhach = 5;  // client threads sharing them
constexpr auto thoiGianChay = std::chrono::seconds(5);
constexpr long toiDaMoiKhach = 1000000;  // a bound on the loop even on a very fast machine

// The time at fraction `p` of times sorted in order; 0 when there are none.
double phanVi(const std::vector<float>& xepSan, double p) {
    return xepSan.empty() ? 0.0 : double(xepSan[std::min(xepSan.size() - 1, size_t(p * double(xepSan.size())))]);
}

// CPU time of the calling thread, and of the whole process, in seconds.
double cpuLuong() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
double cpuTienTrinh() {
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Resident memory of the process, in MiB.
double rssMiB() {
    long trang = 0, thuong = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &trang, &thuong) != 2) thuong = 0;
        std::fclose(f);
    }
    return double(thuong) * double(::sysconf(_SC_PAGESIZE)) / double(1 << 20);
}

SoDo docMau(int i) {
    SoDo d;
    d.cpuTen = QStringLiteral("AMD Ryzen 7 7800X3D");
    d.gpuTen = QStringLiteral("AMD Radeon RX 7900 XTX");
    d.cpuDo = 50 + i % 10;
    d.cpuTai = 12.5;
    d.gpuDo = 61.0;
    d.gpuTai = 33;
    d.vram = 3.2;
    d.ram = 14.8;
    d.ramTong = 32;
    d.luc = QStringLiteral("2026-12-16T12:00:00Z");
    return d;
}

// Keeps `soKetNoi` requests in flight on its own connections, each one request per connection,
// opening the next connection as soon as one reply has ended; records each request's time.
struct Khach {
    sockaddr_in dich{};
    int soKetNoi = 0;
    const std::atomic<bool>* dung = nullptr;
    std::vector<float> tre;
    long loi = 0;

    struct KetNoi {
        int fd = -1;
        DongHo::time_point tu;
        bool daGui = false;
        bool dau200 = false;
        bool coDuLieu = false;
    };

    void chay() {
        const int ep = ::epoll_create1(0);
        std::vector<KetNoi> ketNoi(static_cast<size_t>(soKetNoi));
        for (int i = 0; i < soKetNoi; ++i) mo(ep, ketNoi, i);
        epoll_event suKien[64];
        long daXong = 0;
        while (!dung->load(std::memory_order_relaxed) && daXong < toiDaMoiKhach) {
            const int n = ::epoll_wait(ep, suKien, 64, 100);
            for (int j = 0; j < n; ++j) {
                const int i = int(suKien[j].data.u32);
                KetNoi& k = ketNoi[size_t(i)];
                if (!k.daGui && (suKien[j].events & EPOLLOUT)) {
                    static constexpr char yeuCau[] = "GET /do HTTP/1.1\r\nHost: mac\r\n\r\n";
                    if (::send(k.fd, yeuCau, sizeof yeuCau - 1, MSG_NOSIGNAL) != ssize_t(sizeof yeuCau - 1)) {
                        xong(ep, ketNoi, i, false);
                        ++daXong;
                        continue;
                    }
                    k.daGui = true;
                    epoll_event ev{EPOLLIN, {}};
                    ev.data.u32 = uint32_t(i);
                    ::epoll_ctl(ep, EPOLL_CTL_MOD, k.fd, &ev);
                    continue;
                }
                if (suKien[j].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) {
                    char dem[4096];
                    for (;;) {
                        const ssize_t r = ::recv(k.fd, dem, sizeof dem, 0);
                        if (r > 0) {
                            if (!k.coDuLieu) k.dau200 = r >= 15 && std::equal(dem, dem + 15, "HTTP/1.1 200 OK");
                            k.coDuLieu = true;
                            continue;
                        }
                        if (r < 0 && errno == EAGAIN) break;
                        xong(ep, ketNoi, i, r == 0 && k.dau200);
                        ++daXong;
                        break;
                    }
                }
            }
        }
        for (const KetNoi& k : ketNoi)
            if (k.fd >= 0) ::close(k.fd);
        ::close(ep);
    }

    void mo(int ep, std::vector<KetNoi>& ketNoi, int i) {
        KetNoi& k = ketNoi[size_t(i)];
        k = KetNoi{};
        k.tu = DongHo::now();
        k.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(k.fd, reinterpret_cast<const sockaddr*>(&dich), sizeof dich) != 0 && errno != EINPROGRESS) {
            ++loi;
        }
        epoll_event ev{EPOLLOUT, {}};
        ev.data.u32 = uint32_t(i);
        ::epoll_ctl(ep, EPOLL_CTL_ADD, k.fd, &ev);
    }

    void xong(int ep, std::vector<KetNoi>& ketNoi, int i, bool ok) {
        KetNoi& k = ketNoi[size_t(i)];
        tre.push_back(std::chrono::duration<float, std::micro>(DongHo::now() - k.tu).count());
        if (!ok) ++loi;
        ::close(k.fd);
        k.fd = -1;
        if (!dung->load(std::memory_order_relaxed)) mo(ep, ketNoi, i);
    }
};

// Builds the server on a free loopback port and starts it; the address to reach it, or nothing
// when it could not listen (the run is then skipped).
std::optional<sockaddr_in> batDau(std::unique_ptr<WebNha>& web, WebNha::NguonDuLieu nguon, int soLuong,
                                  benchmark::State& state) {
    WebNha::CauHinh cauHinh;
    cauHinh.diaChi = QHostAddress::LocalHost;
    cauHinh.cong = 0;
    cauHinh.soLuong = soLuong;
    web = std::make_unique<WebNha>(QStringLiteral("Mac bench"), QStringLiteral("2.0.2"), std::move(nguon), cauHinh);
    web->bat();
    if (web->loi()) {
        state.SkipWithError(web->loi()->toStdString().c_str());
        return std::nullopt;
    }
    sockaddr_in dich{};
    dich.sin_family = AF_INET;
    dich.sin_port = htons(web->cong());
    dich.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return dich;
}

void BM_WebNhaNamMuoiKhach(benchmark::State& state) {
    BanSao<SoDo> soDo;
    BanSao<QJsonObject> nhac;
    nhac.dat(QJsonObject{{"ten", "Song"}, {"caSi", "Band"}, {"dangPhat", true}});
    WebNha::NguonDuLieu nguon;
    nguon.laySoDo = [&] { return soDo.lay(); };
    nguon.layGame = [] { return std::shared_ptr<const QJsonObject>(); };
    nguon.layNhac = [&] { return nhac.lay(); };
    std::unique_ptr<WebNha> web;
    const std::optional<sockaddr_in> dich = batDau(web, nguon, int(state.range(0)), state);
    if (!dich) return;

    for (auto _ : state) {
        int lan = 0;
        soDo.dat(docMau(lan++));
        std::atomic<bool> dung{false};
        std::vector<Khach> khach(soLuongKhach);
        std::vector<std::thread> luong;
        const DongHo::time_point batDau = DongHo::now();
        for (int k = 0; k < soLuongKhach; ++k) {
            khach[size_t(k)].dich = *dich;
            khach[size_t(k)].soKetNoi = soKhach / soLuongKhach + (k < soKhach % soLuongKhach ? 1 : 0);
            khach[size_t(k)].dung = &dung;
            khach[size_t(k)].tre.reserve(200000);
            luong.emplace_back([&khach, k] { khach[size_t(k)].chay(); });
        }
        // A new reading every second, as the hub publishes one.
        DongHo::time_point tiep = batDau + std::chrono::seconds(1);
        while (DongHo::now() - batDau < thoiGianChay) {
            std::this_thread::sleep_until(std::min(tiep, batDau + thoiGianChay));
            if (DongHo::now() >= tiep) {
                soDo.dat(docMau(lan++));
                tiep += std::chrono::seconds(1);
            }
        }
        dung = true;
        for (std::thread& t : luong) t.join();
        const double giay = std::chrono::duration<double>(DongHo::now() - batDau).count();

        std::vector<float> tatCa;
        long loi = 0;
        for (const Khach& k : khach) {
            tatCa.insert(tatCa.end(), k.tre.begin(), k.tre.end());
            loi += k.loi;
        }
        std::sort(tatCa.begin(), tatCa.end());
        state.SetIterationTime(giay);
        state.counters["requests"] = double(tatCa.size());
        state.counters["req_per_s"] = double(tatCa.size()) / giay;
        state.counters["p50_us"] = phanVi(tatCa, 0.50);
        state.counters["p99_us"] = phanVi(tatCa, 0.99);
        state.counters["max_us"] = tatCa.empty() ? 0.0 : double(tatCa.back());
        state.counters["failed"] = double(loi);
        state.counters["rss_MiB"] = rssMiB();
    }
}
BENCHMARK(BM_WebNhaNamMuoiKhach)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

constexpr int soCham = 300;
constexpr auto nhipCham = std::chrono::milliseconds(150);

// The slow connections, all driven from one thread: one byte each per beat.
struct KhachCham {
    sockaddr_in dich{};
    const std::atomic<bool>* dung = nullptr;
    long biDong = 0;
    double cpu = 0;  // this thread's CPU time, seconds

    void chay() {
        const double cpuTu = cpuLuong();
        static const std::string dong = "GET /do HTTP/1.1\r\nHost: mac\r\nX-Pad: " + std::string(100000, 'a');
        std::vector<int> fd(soCham, -1);
        std::vector<size_t> da(soCham, 0);
        DongHo::time_point nhip = DongHo::now();
        while (!dung->load(std::memory_order_relaxed)) {
            for (size_t i = 0; i < fd.size(); ++i) {
                char c;
                if (fd[i] >= 0) {
                    const ssize_t r = ::recv(fd[i], &c, 1, MSG_DONTWAIT);
                    if (r == 0 || (r < 0 && errno != EAGAIN)) {
                        ::close(fd[i]);
                        fd[i] = -1;
                        ++biDong;
                    }
                }
                if (fd[i] < 0) {
                    fd[i] = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                    ::connect(fd[i], reinterpret_cast<const sockaddr*>(&dich), sizeof dich);
                    da[i] = 0;
                }
                if (::send(fd[i], dong.data() + da[i], 1, MSG_NOSIGNAL) == 1) da[i] = (da[i] + 1) % dong.size();
            }
            nhip += nhipCham;
            std::this_thread::sleep_until(nhip);
        }
        for (const int f : fd)
            if (f >= 0) ::close(f);
        cpu = cpuLuong() - cpuTu;
    }
};

// One reading request on a fresh connection, as the display sends it; its time, or a negative
// value when it did not get its 200.
float hoiMotLan(const sockaddr_in& dich) {
    const DongHo::time_point tu = DongHo::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval han{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &han, sizeof han);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &han, sizeof han);
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&dich), sizeof dich) == 0;
    static constexpr char yeuCau[] = "GET /do HTTP/1.1\r\nHost: mac\r\n\r\n";
    ok = ok && ::send(fd, yeuCau, sizeof yeuCau - 1, MSG_NOSIGNAL) == ssize_t(sizeof yeuCau - 1);
    std::string du;
    char dem[4096];
    for (ssize_t r = 0; ok && (r = ::recv(fd, dem, sizeof dem, 0)) != 0;) {
        if (r < 0)
            ok = false;
        else
            du.append(dem, size_t(r));
    }
    ::close(fd);
    ok = ok && du.rfind("HTTP/1.1 200 OK", 0) == 0;
    const float tre = std::chrono::duration<float, std::milli>(DongHo::now() - tu).count();
    return ok ? tre : -1;
}

// A server with the default two threads on a free loopback port, answering one fixed reading.
struct MotSoDo {
    BanSao<SoDo> soDo;
    std::unique_ptr<WebNha> web;
    std::optional<sockaddr_in> dich;

    explicit MotSoDo(benchmark::State& state) {
        soDo.dat(docMau(0));
        WebNha::NguonDuLieu nguon;
        nguon.laySoDo = [this] { return soDo.lay(); };
        dich = batDau(web, nguon, 2, state);
    }
};

void BM_WebNhaKhachCham(benchmark::State& state) {
    const MotSoDo may(state);
    const std::optional<sockaddr_in>& dich = may.dich;
    if (!dich) return;

    for (auto _ : state) {
        std::atomic<bool> dung{false};
        KhachCham cham;
        cham.dich = *dich;
        cham.dung = &dung;
        std::thread luongCham([&] { cham.chay(); });
        // The slow connections take every place first.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::vector<float> tre;
        long loi = 0;
        const DongHo::time_point batDau = DongHo::now();
        const double cpuTu = cpuTienTrinh();
        const double cpuMinhTu = cpuLuong();
        const double chamTu = cham.cpu;
        while (DongHo::now() - batDau < thoiGianChay) {
            const float t = hoiMotLan(*dich);
            if (t < 0)
                ++loi;
            else
                tre.push_back(t);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        dung = true;
        const double cpuMinh = cpuLuong() - cpuMinhTu;
        const double giay = std::chrono::duration<double>(DongHo::now() - batDau).count();
        const double cpuHet = cpuTienTrinh() - cpuTu;
        luongCham.join();
        // The slow clients' thread ran a second before the measured span too; its time is
        // taken at the span's rate.
        const double chamTrongKhoang = cham.cpu * giay / (giay + 1.0) - chamTu;
        std::sort(tre.begin(), tre.end());
        state.SetIterationTime(giay);
        state.counters["server_cpu_pct"] = 100.0 * std::max(0.0, cpuHet - cpuMinh - chamTrongKhoang) / giay;
        state.counters["requests"] = double(tre.size());
        state.counters["p50_ms"] = phanVi(tre, 0.50);
        state.counters["p99_ms"] = phanVi(tre, 0.99);
        state.counters["max_ms"] = tre.empty() ? 0.0 : double(tre.back());
        state.counters["failed"] = double(loi);
        state.counters["slow_dropped"] = double(cham.biDong);
    }
}
BENCHMARK(BM_WebNhaKhachCham)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

constexpr int soIm = 2000;

// Opens `so` connections at once from the loopback address without waiting for any of them;
// they send nothing. They are held by a child process, so their descriptors do not count
// against the server's (which runs under the usual limit); killing it closes them all.
pid_t moIm(const sockaddr_in& dich, int so) {
    int ong[2];
    if (::pipe(ong) != 0) return -1;
    const pid_t con = ::fork();
    if (con == 0) {
        // Only system calls from here on: the parent has other threads.
        ::close(ong[0]);
        rlimit han{};
        if (::getrlimit(RLIMIT_NOFILE, &han) == 0) {
            han.rlim_cur = han.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &han);
        }
        for (int i = 0; i < so; ++i) {
            const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (f < 0) break;
            ::connect(f, reinterpret_cast<const sockaddr*>(&dich), sizeof dich);
        }
        const char xong = 1;
        if (::write(ong[1], &xong, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ong[1]);
    char xong = 0;
    if (con > 0 && ::read(ong[0], &xong, 1) != 1) {
        ::kill(con, SIGKILL);
        ::waitpid(con, nullptr, 0);
        ::close(ong[0]);
        return -1;
    }
    ::close(ong[0]);
    return con;
}

void BM_WebNhaLuKetNoiIm(benchmark::State& state) {
    const MotSoDo may(state);
    const std::optional<sockaddr_in>& dich = may.dich;
    if (!dich) return;

    for (auto _ : state) {
        // Rounds, each with a fresh flood; the server drops the silent ones in its own time.
        std::vector<float> tre;
        long loi = 0;
        const DongHo::time_point batDau = DongHo::now();
        for (int vong = 0; vong < 5; ++vong) {
            const pid_t im = moIm(*dich, soIm);
            if (im < 0) {
                state.SkipWithError("cannot start the flood");
                return;
            }
            const float t = hoiMotLan(*dich);
            if (t < 0)
                ++loi;
            else
                tre.push_back(t);
            ::kill(im, SIGKILL);
            ::waitpid(im, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        std::sort(tre.begin(), tre.end());
        state.SetIterationTime(std::chrono::duration<double>(DongHo::now() - batDau).count());
        state.counters["p50_ms"] = phanVi(tre, 0.50);
        state.counters["max_ms"] = tre.empty() ? 0.0 : double(tre.back());
        state.counters["failed"] = double(loi);
    }
}
BENCHMARK(BM_WebNhaLuKetNoiIm)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return chayBench<QCoreApplication>(argc, argv);
}
