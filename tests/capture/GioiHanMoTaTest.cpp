// The real program under a low limit on open files, soft and hard alike so it cannot raise it,
// with a crowd of idle connections held to its local display server: it lives, and the display's
// requests are answered.
#include "ChayQuorvel.h"

#include "support/TakenPort.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int moKetNoi(quint16 cong, bool choXong) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | (choXong ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in dc{};
    dc.sin_family = AF_INET;
    dc.sin_port = htons(cong);
    dc.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval han{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &han, sizeof han);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&dc), sizeof dc) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The status line of one reading request, empty when nothing came. `khoaGui`, when given, is
// held from connecting until the request is sent.
QByteArray hoi(quint16 cong, std::mutex* khoaGui = nullptr) {
    std::unique_lock<std::mutex> giu;
    if (khoaGui) giu = std::unique_lock(*khoaGui);
    const int fd = moKetNoi(cong, true);
    if (fd < 0) return {};
    const QByteArray yeuCau = "GET /do HTTP/1.1\r\nHost: mac\r\n\r\n";
    const bool guiDuoc = ::send(fd, yeuCau.constData(), size_t(yeuCau.size()), MSG_NOSIGNAL) == yeuCau.size();
    if (giu.owns_lock()) giu.unlock();
    QByteArray du;
    if (guiDuoc) {
        char dem[4096];
        for (ssize_t n; (n = ::recv(fd, dem, sizeof dem, 0)) > 0;) du.append(dem, n);
    }
    ::close(fd);
    return du.left(du.indexOf("\r\n"));
}

// Connections that say nothing; each one the server closes is opened again, as a crowd of
// clients would. Held until destroyed. They come back only while `moiVao` is free: a display
// that stopped between connecting and sending would rightly give way to them.
class DamDong {
public:
    DamDong(quint16 cong, int so) : fd_(size_t(so), -1) {
        luong_ = std::thread([this, cong] {
            std::vector<pollfd> p(fd_.size());
            while (!dung_) {
                {
                    const std::lock_guard k(moiVao);
                    for (size_t i = 0; i < fd_.size(); ++i) {
                        if (fd_[i] < 0) fd_[i] = moKetNoi(cong, false);
                        p[i] = {fd_[i], POLLIN, 0};
                    }
                }
                ::poll(p.data(), p.size(), 50);
                for (size_t i = 0; i < fd_.size(); ++i) {
                    char c;
                    if (fd_[i] >= 0 && (p[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                        ::recv(fd_[i], &c, 1, MSG_DONTWAIT) <= 0) {
                        ::close(fd_[i]);
                        fd_[i] = -1;
                        ++moLai_;
                    }
                }
            }
        });
    }
    ~DamDong() {
        dung_ = true;
        luong_.join();
        for (const int fd : fd_)
            if (fd >= 0) ::close(fd);
    }
    int moLai() const { return moLai_; }

    std::mutex moiVao;

private:
    std::vector<int> fd_;
    std::atomic<bool> dung_{false};
    std::atomic<int> moLai_{0};
    std::thread luong_;
};

}  // namespace

TEST(GioiHanMoTa, UnderALowLimitWithAnIdleCrowdTheProgramLivesAndAnswers) {
    // The crowd is held from this process: its own limit is raised where it must be, never above
    // what the system allows it.
    rlimit cuaTest{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &cuaTest), 0);
    const rlim_t canCo = 512;
    if (cuaTest.rlim_cur < canCo) {
        rlimit it = cuaTest;
        it.rlim_cur = std::min(canCo, cuaTest.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &it), 0);
    }
    rlimit nay{};
    ::getrlimit(RLIMIT_NOFILE, &nay);
    // More than the program may open at either limit, and a margin for this process's own.
    const int soDam = 300;
    const rlim_t keDu = 128;
    if (nay.rlim_cur < rlim_t(soDam) + keDu)
        GTEST_SKIP() << "the limit on open files (" << nay.rlim_cur << ") cannot hold a crowd of " << soDam;

    for (const rlim_t gioiHan : {rlim_t(64), rlim_t(256)}) {
        SCOPED_TRACE(gioiHan);
        testsupport::TakenPort cong;
        ASSERT_NE(cong.port(), 0);
        chupthu::Lan l;
        QProcessEnvironment env = chupthu::moiTruong(l);
        env.insert(QStringLiteral("QUORVEL_WEB_CONG"), QString::number(cong.port()));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(l.thuMuc());
        p.setChildProcessModifier([gioiHan] {
            const rlimit r{gioiHan, gioiHan};
            ::setrlimit(RLIMIT_NOFILE, &r);
        });
        cong.release();
        p.start(QStringLiteral(QUORVEL_BIN), {});
        ASSERT_TRUE(p.waitForStarted());
        // The first reading comes about two seconds after start.
        ASSERT_TRUE(testsupport::spinUntil(
            [&] { return p.state() == QProcess::NotRunning || hoi(cong.port()) == "HTTP/1.1 200 OK"; }, 120000));
        ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();

        int traLoi = 0;
        int moLai = 0;
        {
            DamDong dam(cong.port(), soDam);
            // Until the crowd has been turned away and come back many times over.
            EXPECT_TRUE(testsupport::spinUntil([&] { return dam.moLai() >= 2 * soDam; }, 60000));
            for (int i = 0; i < 20; ++i) traLoi += hoi(cong.port(), &dam.moiVao) == "HTTP/1.1 200 OK";
            moLai = dam.moLai();
        }
        QCoreApplication::processEvents();
        const bool conChay = p.state() == QProcess::Running;
        p.kill();
        p.waitForFinished(10000);
        EXPECT_TRUE(conChay) << p.readAllStandardError().toStdString();
        EXPECT_EQ(traLoi, 20) << "idle connections opened again: " << moLai;
    }
}
