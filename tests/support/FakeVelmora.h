#pragma once
// The fake Velmora service every test talks to: a small HTTP/1.1 server on 127.0.0.1 on a free
// port, living in the thread that builds it. It answers from scripted replies per method and path
// and records every request it receives.
//
//   testsupport::FakeVelmora fake;
//   fake.useAsService();                                   // BRISNEL_TEVRIK_URL = fake.url()
//   fake.reply("POST", "/api/thiet-bi/pc-do", Reply::json(200, {{"baoMoiGiay", 300}}));
//   fake.queue("POST", "/api/thiet-bi/xin-ma", Reply::json(200, {{"ma", "A1B2C3"}}));  // once, first
//   ... run the code ...
//   fake.waitForRequests(1);
//   auto r = fake.requests("POST", "/api/thiet-bi/pc-do").first();
//   r.json["lanIp"], r.header("authorization"), r.body
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

class FakeVelmora : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;  // extra headers, e.g. Location
        int delayMs = 0;                               // wait this long before answering
        bool hang = false;                             // never answer; keep the connection open
        bool held = false;                             // answer once the test calls release()
        // Close the connection without any answer. Qt's client sends the request once more after
        // that, so a queued drop is followed by whatever the route answers next.
        bool drop = false;
        // Send the head and only this many bytes of the body (the head still announces all of
        // it); then the connection stays open, or closes when `drop` is set too.
        qsizetype cutBodyAt = -1;
        // No Content-Length: the body ends where the connection closes.
        bool noLength = false;
        // A body without end and without Content-Length: `streamChunk` bytes every
        // `streamEveryMs` until the client goes (`body` is not sent).
        qsizetype streamChunk = 0;
        int streamEveryMs = 0;
        // With a stream: the connection closes after this many bytes (none: without end).
        qint64 streamTotal = -1;
        // `body` written this many bytes at a time as the client takes them, so that this side
        // never holds a copy of it (0: written at once).
        qsizetype paceChunk = 0;

        static Reply json(int status, const QJsonObject& o);
        static Reply jsonArray(int status, const QJsonArray& a);
        static Reply raw(int status, const QByteArray& bytes,
                         const QByteArray& contentType = "application/octet-stream");
        static Reply redirect(const QString& location, int status = 302);
        static Reply hangs();
        static Reply drops();
        // The head and half of the body, then silence (`closes` false) or a closed connection.
        static Reply cutShort(int status, const QByteArray& body, bool closes);
        static Reply streams(qsizetype chunk, int everyMs);
        // `total` bytes of 'z', `chunk` every `everyMs`, without a length; then the close ends it.
        static Reply streamsFor(qint64 total, qsizetype chunk, int everyMs);
        // `bytes` with its length, written `chunk` bytes at a time as the client takes them.
        static Reply paced(const QByteArray& bytes, qsizetype chunk);
        // `body` sent gzip-compressed, with "Content-Encoding: gzip".
        static Reply gzip(int status, const QByteArray& body);
        // A gzip body of `decoded` zero bytes (whole MiBs): about 1 kB on the wire per MiB unpacked.
        static Reply gzipBomb(qint64 decoded);
        // The same in the zlib format, with "Content-Encoding: deflate".
        static Reply deflateBomb(qint64 decoded);
        Reply after(int ms) const;
        // Answered when the test says so (`release()`), however long what it waits for takes.
        Reply heldBack() const;
    };

    struct Request {
        QByteArray method;
        QString target;                         // path with query, as sent
        QString path;                           // path without query
        QString query;                          // after "?", empty when none
        QHash<QByteArray, QByteArray> headers;  // names lower-cased
        QByteArray body;
        QJsonObject json;  // the body when it is a JSON object
        bool jsonObject = false;

        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
        bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit FakeVelmora(QObject* parent = nullptr);
    ~FakeVelmora() override;

    // "http://127.0.0.1:<port>"
    QString url() const;
    quint16 port() const;
    // Points BRISNEL_TEVRIK_URL at this server until it is destroyed (then the variable is unset).
    void useAsService();

    // The standing reply for `method` (an empty method matches any) and `path` (without query; a
    // path with a query matches only that exact target, and is tried first).
    void reply(const QByteArray& method, const QString& path, const Reply& r);
    // A reply used once, before the standing one; several queue up in order.
    void queue(const QByteArray& method, const QString& path, const Reply& r);
    // A reply computed for each request; takes precedence over a standing reply.
    void handle(const QByteArray& method, const QString& path, Handler h);
    // For every request no route matches (404 {"error":"not found"} until set).
    void setFallback(const Reply& r);
    // Drops every route and queued reply.
    void clearRoutes();

    QList<Request> requests() const { return requests_; }
    QList<Request> requests(const QByteArray& method, const QString& path) const;
    int requestCount() const { return static_cast<int>(requests_.size()); }
    void clearRequests() { requests_.clear(); }
    // Spins the event loop until at least `n` requests arrived in all; false on time-out.
    bool waitForRequests(int n, int ms = 30000) const;
    // Sends every reply held back so far, to the clients still connected.
    void release();

signals:
    void requestReceived(const testsupport::FakeVelmora::Request& r);

private:
    struct Route {
        std::deque<Reply> queued;
        std::optional<Reply> standing;
        Handler handler;
    };
    void onConnection();
    void onReadable(QTcpSocket* s);
    Reply replyFor(const Request& r);
    Route* route(const QByteArray& method, const QString& key);
    // A reply to HEAD has the headers of the reply but no body.
    void send(QTcpSocket* s, const Reply& r, bool headOnly);

    QTcpServer* server_ = nullptr;
    QHash<QString, Route> routes_;  // key "METHOD target"
    Reply fallback_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    struct Held {
        QPointer<QTcpSocket> socket;
        Reply reply;
        bool head;
    };
    QList<Held> held_;
    bool setEnv_ = false;
};

}  // namespace testsupport
