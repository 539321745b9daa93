/*
 * Runs a small HTTP proxy on plain sockets and threads. The constructor opens the listening socket
 * and starts one accept thread, which gives each client a thread of its own. That thread reads a
 * single request head, records it, and then either answers with an error or connects to loopback
 * and copies bytes between the two sockets. The threads share the stop flag and, under the mutex,
 * the list of requests. Waits for incoming data last at most 50 ms at a time, so the loops notice
 * the flag when the destructor sets it and joins them.
 */
#include "FakeProxy.h"

#include <QUrl>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

namespace {

// Returns a connected descriptor that the caller must close, or -1 when nothing listens on the
// port.
int connectLoopback(quint16 port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    if (s >= 0) ::close(s);
    return -1;
}

// send() may take only part of the bytes, so the rest is offered again until all are gone.
// MSG_NOSIGNAL makes a closed peer an error return here; otherwise SIGPIPE could end the whole
// test process.
bool sendAll(int s, const QByteArray& bytes) {
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(s, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// Copies bytes both ways until either side closes or the proxy stops.
void relay(int a, int b, const std::atomic<bool>& stop) {
    char buffer[16384];
    while (!stop) {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A hang-up or error is read like data: recv() then returns 0 or less, and that ends
            // the relay.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
            // `1 - i` is the opposite side. The end of one direction ends both, as there is no
            // half-closed state.
            if (n <= 0 || !sendAll(p[1 - i].fd, QByteArray::fromRawData(buffer, n))) return;
        }
    }
}

}  // namespace

// The port in the zeroed address is 0, so the system picks a free one and getsockname() reads it
// back. The accept thread starts last, when the listener is ready and the port is known.
FakeProxy::FakeProxy(QByteArray needAuth) : needAuth_(std::move(needAuth)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("FakeProxy: cannot listen on 127.0.0.1");
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { accept(); });
}

FakeProxy::~FakeProxy() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // The accept thread is joined first because it alone adds to `connections_`; after that the
    // list can be walked without a lock.
    acceptor_.join();
    for (std::thread& t : connections_) t.join();
    ::close(listener_);
}

QString FakeProxy::url() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port_);
}

QList<FakeProxy::Request> FakeProxy::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void FakeProxy::accept() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) connections_.emplace_back([this, client] { serve(client); });
    }
}

void FakeProxy::serve(int client) {
    QByteArray head;
    char buffer[4096];
    while (!head.contains("\r\n\r\n") && !stop_) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, n);
    }
    const qsizetype end = head.indexOf("\r\n\r\n");
    // A client that left, or a stop, before the blank line: nothing is recorded or answered.
    if (end < 0) {
        ::close(client);
        return;
    }
    // Bytes that came in the same read after the head, such as the start of a body; they must be
    // sent on to the server before relaying begins.
    const QByteArray rest = head.mid(end + 4);
    const QList<QByteArray> lines = head.left(end).split('\n');
    Request r;
    r.line = lines.value(0).trimmed();
    QByteArray passed;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        r.headers.insert(name, line.mid(colon + 1).trimmed());
        // Headers meant for the proxy itself are not passed on. `Connection` is replaced by
        // "close" below, so the server ends the connection after its one reply.
        if (!name.startsWith("proxy-") && name != "connection") passed += line + "\r\n";
    }
    {
        // Recorded before any answer goes out, so a client that has its answer finds the request
        // in the list, refused ones included.
        const std::lock_guard lock(mutex_);
        requests_.append(r);
    }
    const QList<QByteArray> parts = r.line.split(' ');
    const bool tunnel = parts.value(0) == "CONNECT";
    // A CONNECT names only host and port, so a scheme is put in front for QUrl:
    // "velmora.test:1234" gives port 1234, and a missing port gives 80.
    const QUrl target(tunnel ? "http://" + parts.value(1) : parts.value(1));
    const int server = connectLoopback(quint16(target.port(80)));
    // Checked before the connection result, so missing credentials give 407 even when the port is
    // closed.
    if (!needAuth_.isEmpty() && r.headers.value("proxy-authorization") != "Basic " + needAuth_.toBase64()) {
        sendAll(client,
                "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"t\"\r\n"
                "Content-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (server < 0) {
        sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (tunnel) {
        if (sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n") && sendAll(server, rest))
            relay(client, server, stop_);
    } else {
        const QByteArray path = target.path(QUrl::FullyEncoded).isEmpty()
                                    ? QByteArray("/")
                                    : target.path(QUrl::FullyEncoded).toUtf8() +
                                          (target.hasQuery() ? "?" + target.query(QUrl::FullyEncoded).toUtf8() : "");
        if (sendAll(server, parts.value(0) + ' ' + path + ' ' + parts.value(2) + "\r\n" + passed +
                                "Connection: close\r\n\r\n" + rest))
            relay(client, server, stop_);
    }
    if (server >= 0) ::close(server);
    ::close(client);
}

}  // namespace testsupport
