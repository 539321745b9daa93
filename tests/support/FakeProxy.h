#pragma once
// An HTTP proxy on 127.0.0.1 for the tests, on threads of its own: a request in absolute form is
// passed on to its host, a CONNECT opens a tunnel to it. Whatever host a request names, the proxy
// connects to 127.0.0.1 on the port it names, so a test may name hosts no resolver knows. Records
// each request's first line and head as the proxy got them; with `needAuth` set, a request
// without those Basic credentials gets 407.
//
//   testsupport::FakeProxy proxy;
//   qputenv("http_proxy", proxy.url().toUtf8());
//   proxy.requests().first().line   // "GET http://velmora.test:1234/x HTTP/1.1"
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

namespace testsupport {

class FakeProxy {
public:
    struct Request {
        QByteArray line;
        QHash<QByteArray, QByteArray> headers;  // names lower-cased
    };

    explicit FakeProxy(QByteArray needAuth = {});
    ~FakeProxy();
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    // "http://127.0.0.1:<port>"
    QString url() const;
    quint16 port() const { return port_; }
    QList<Request> requests() const;

private:
    void accept();
    void serve(int client);

    const QByteArray needAuth_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QList<Request> requests_;
    std::list<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace testsupport
