#pragma once
// A free port made busy for a test, then handed back for a listener that asks for it by number,
// with no moment in which another process could take it. A bound socket that never listens stays
// on the port throughout: the system then gives the port to no one who asks for any free port,
// while a listener that reuses addresses may still bind it. A second socket listens on it while
// it is to be busy.
#include <QtGlobal>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class TakenPort {
public:
    TakenPort() {
        guard_ = socketOn(0);
        if (guard_ < 0) return;
        sockaddr_in a{};
        socklen_t n = sizeof a;
        if (::getsockname(guard_, reinterpret_cast<sockaddr*>(&a), &n) != 0) return;
        const quint16 port = ntohs(a.sin_port);
        holder_ = socketOn(port);
        if (holder_ >= 0 && ::listen(holder_, 1) == 0) port_ = port;
    }
    ~TakenPort() {
        release();
        if (guard_ >= 0) ::close(guard_);
    }
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;

    // 0 when the port could not be taken.
    quint16 port() const { return port_; }
    // The port stops being busy; it stays reserved until this object goes.
    void release() {
        if (holder_ >= 0) ::close(holder_);
        holder_ = -1;
    }

private:
    // A socket that reuses addresses, bound on every IPv4 address at `port` (0: any free one).
    static int socketOn(quint16 port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    int guard_ = -1;
    int holder_ = -1;
    quint16 port_ = 0;
};

}  // namespace testsupport
