/*
 * Serves scripted HTTP replies over QTcpServer on the event loop of its own thread, so a test that
 * blocks this thread gets no answers. Bytes collect in a buffer per socket until one whole request
 * is there; it is then parsed, recorded and matched against the routes. The chosen reply is sent
 * at once, after a delay, on release(), or not at all. The static builders only fill in a Reply;
 * its flags are acted on in onReadable() and send().
 */
#include "FakeVelmora.h"

#include "SyncWait.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

// Codes not listed get the neutral word "Status".
QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Methods are upper-cased, so "get" and "GET" name the same route. An empty method gives a key
// that starts with the space; route() tries it last, as the route for any method.
QString key(const QByteArray& method, const QString& target) {
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + target;
}

}  // namespace

FakeVelmora::Reply FakeVelmora::Reply::json(int status, const QJsonObject& o) {
    Reply r;
    r.status = status;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

FakeVelmora::Reply FakeVelmora::Reply::jsonArray(int status, const QJsonArray& a) {
    Reply r;
    r.status = status;
    r.body = QJsonDocument(a).toJson(QJsonDocument::Compact);
    return r;
}

// A chunk size above zero makes send() ignore the body and leave out Content-Length, so the client
// can tell the end only from the close.
FakeVelmora::Reply FakeVelmora::Reply::streams(qsizetype chunk, int everyMs) {
    Reply r;
    r.streamChunk = chunk;
    r.streamEveryMs = everyMs;
    r.contentType = "application/octet-stream";
    return r;
}

// The last chunk is shortened to fit: a total of 10 with chunks of 4 goes out as 4, 4 and 2, then
// the connection closes.
FakeVelmora::Reply FakeVelmora::Reply::streamsFor(qint64 total, qsizetype chunk, int everyMs) {
    Reply r = streams(chunk, everyMs);
    r.streamTotal = total;
    return r;
}

// An ordinary 200 with its whole body; only the writing is split into pieces.
FakeVelmora::Reply FakeVelmora::Reply::paced(const QByteArray& bytes, qsizetype chunk) {
    Reply r = raw(200, bytes);
    r.paceChunk = chunk;
    return r;
}

namespace {

// `n` bytes of `body` repeated (the last copy cut), gzip-compressed.
QByteArray gzipOf(const QByteArray& body, qint64 n) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write the gzip head and trailer itself.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    QByteArray out;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    qint64 left = n;
    do {
        // The body is fed again and again instead of being built up in memory: 250 bytes from a
        // body of 100 go in as 100, 100 and 50. An empty body works only with `n` at 0, since
        // otherwise `left` would never shrink.
        const qint64 take = std::min<qint64>(left, body.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
        z.avail_in = uInt(take);
        left -= take;
        // Z_FINISH may come only with the last copy, as it closes the stream.
        const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf.data());
            z.avail_out = uInt(buf.size());
            deflate(&z, flush);
            // A completely filled buffer means that zlib may hold more output, so the inner loop
            // runs again until some room is left.
            out.append(buf.constData(), buf.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    } while (left > 0);
    deflateEnd(&z);
    return out;
}

}  // namespace

// The body is packed here, so the Content-Length written by send() is the packed size.
FakeVelmora::Reply FakeVelmora::Reply::gzip(int status, const QByteArray& body) {
    Reply r = raw(status, gzipOf(body, body.size()), "application/json");
    r.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return r;
}

namespace {

// A deflate stream of `decoded` zero bytes (whole MiBs) inside the given wrapper: its head, then
// the trailer made from the data's CRC-32 and Adler-32 and its length.
QByteArray bombOf(qint64 decoded, const QByteArray& head,
                  const std::function<QByteArray(uLong crc, uLong adler, qint64 n)>& trailer) {
    // One MiB of zeros packed on its own (a full flush forgets what came before), repeated: the
    // same bytes each time, so a large bomb costs no more to make than a small one.
    const qint64 mib = 1 << 20;
    const QByteArray zeros(mib, '\0');
    z_stream z{};
    // Negative window bits give a raw stream without head, trailer or checksum; the caller
    // supplies those for its own format.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    QByteArray piece(mib, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = uInt(mib);
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = uInt(piece.size());
    // The full flush also ends the piece on a byte boundary, so copies can be joined byte by byte.
    deflate(&z, Z_FULL_FLUSH);
    piece.resize(piece.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    const auto* zp = reinterpret_cast<const Bytef*>(zeros.constData());
    // Checksums of a single MiB, taken once; the loop below combines them.
    const uLong crcMib = crc32(crc32(0, nullptr, 0), zp, uInt(mib));
    const uLong adlerMib = adler32(adler32(0, nullptr, 0), zp, uInt(mib));
    uLong crc = crc32(0, nullptr, 0);
    uLong adler = adler32(0, nullptr, 0);
    QByteArray body = head;
    for (qint64 left = decoded; left > 0; left -= mib) {
        // Three MiB pass as three copies; two and a half throw on the third round, when only half
        // a MiB is left.
        if (left < mib) throw std::runtime_error("bomb: whole MiBs only");
        body += piece;
        // Gives the checksum of the joined data from the two parts' checksums and the second
        // part's length, without reading the zeros again.
        crc = crc32_combine(crc, crcMib, mib);
        adler = adler32_combine(adler, adlerMib, mib);
    }
    // The flushed pieces carry no end mark, so without this block a decoder would wait for more
    // data.
    body += QByteArray("\x03\x00", 2);  // an empty last block
    return body + trailer(crc, adler, decoded);
}

FakeVelmora::Reply packed(const QByteArray& body, const QByteArray& encoding) {
    FakeVelmora::Reply r = FakeVelmora::Reply::raw(200, body, "application/json");
    r.headers.append(qMakePair(QByteArray("Content-Encoding"), encoding));
    return r;
}

}  // namespace

FakeVelmora::Reply FakeVelmora::Reply::gzipBomb(qint64 decoded) {
    // The length is given because the head holds zero bytes, at which a plain C string would end.
    const QByteArray head("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    return packed(bombOf(decoded, head,
                         [](uLong crc, uLong, qint64 n) {
                             QByteArray t;
                             // The gzip trailer is the CRC-32 and then the length modulo 2^32,
                             // each with the lowest byte first: a length of 1048576 (0x00100000)
                             // is written as 00 00 10 00.
                             for (const quint32 v : {quint32(crc), quint32(n)})
                                 for (int i = 0; i < 4; ++i) t += char((v >> (8 * i)) & 0xff);
                             return t;
                         }),
                  "gzip");
}

FakeVelmora::Reply FakeVelmora::Reply::deflateBomb(qint64 decoded) {
    return packed(bombOf(decoded, QByteArray("\x78\xda", 2),
                         [](uLong, uLong adler, qint64) {
                             QByteArray t;
                             // The zlib trailer is only the Adler-32, highest byte first, the
                             // reverse of the gzip order.
                             for (int i = 3; i >= 0; --i) t += char((quint32(adler) >> (8 * i)) & 0xff);
                             return t;
                         }),
                  "deflate");
}

FakeVelmora::Reply FakeVelmora::Reply::raw(int status, const QByteArray& bytes, const QByteArray& contentType) {
    Reply r;
    r.status = status;
    r.body = bytes;
    r.contentType = contentType;
    return r;
}

// The location is sent as given, so a test can also use a relative one.
FakeVelmora::Reply FakeVelmora::Reply::redirect(const QString& location, int status) {
    Reply r;
    r.status = status;
    r.contentType = "text/plain";
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

FakeVelmora::Reply FakeVelmora::Reply::hangs() {
    Reply r;
    r.hang = true;
    return r;
}

FakeVelmora::Reply FakeVelmora::Reply::drops() {
    Reply r;
    r.drop = true;
    return r;
}

// Content-Length still names the whole body while only half is sent: of 10 bytes, 5 arrive. With
// `closes` the connection then ends early; without it the socket stays open and the client waits
// for the rest.
FakeVelmora::Reply FakeVelmora::Reply::cutShort(int status, const QByteArray& body, bool closes) {
    Reply r = raw(status, body, "application/json");
    r.cutBodyAt = body.size() / 2;
    r.drop = closes;
    return r;
}

// Works on a copy, so a shared reply stays unchanged and calls can be chained onto a builder.
FakeVelmora::Reply FakeVelmora::Reply::after(int ms) const {
    Reply r = *this;
    r.delayMs = ms;
    return r;
}

FakeVelmora::Reply FakeVelmora::Reply::heldBack() const {
    Reply r = *this;
    r.held = true;
    return r;
}

void FakeVelmora::release() {
    // The list is emptied before anything is sent, so a reply held from now on waits for the next
    // release().
    const QList<Held> held = std::exchange(held_, {});
    for (const Held& h : held)
        if (h.socket) send(h.socket, h.reply, h.head);
}

// Port 0 lets the system choose a free port. Listening starts here, so url() is valid as soon as
// the object exists.
FakeVelmora::FakeVelmora(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    fallback_ = Reply::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("not found")}});
    if (!server_->listen(QHostAddress::LocalHost, 0)) qFatal("FakeVelmora: cannot listen on 127.0.0.1");
    connect(server_, &QTcpServer::newConnection, this, &FakeVelmora::onConnection);
}

FakeVelmora::~FakeVelmora() {
    // The variable is removed only if this object set it; another server's setting is left alone.
    if (setEnv_) qunsetenv("BRISNEL_TEVRIK_URL");
}

QString FakeVelmora::url() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

quint16 FakeVelmora::port() const {
    return server_->serverPort();
}

void FakeVelmora::useAsService() {
    qputenv("BRISNEL_TEVRIK_URL", url().toUtf8());
    setEnv_ = true;
}

// A second call for the same method and path replaces the standing reply, whereas queue() adds
// replies that are used once each, in order.
void FakeVelmora::reply(const QByteArray& method, const QString& path, const Reply& r) {
    routes_[key(method, path)].standing = r;
}

void FakeVelmora::queue(const QByteArray& method, const QString& path, const Reply& r) {
    routes_[key(method, path)].queued.push_back(r);
}

void FakeVelmora::handle(const QByteArray& method, const QString& path, Handler h) {
    routes_[key(method, path)].handler = std::move(h);
}

void FakeVelmora::setFallback(const Reply& r) {
    fallback_ = r;
}

// The fallback reply and the recorded requests stay.
void FakeVelmora::clearRoutes() {
    routes_.clear();
}

QList<FakeVelmora::Request> FakeVelmora::requests(const QByteArray& method, const QString& path) const {
    QList<Request> out;
    // An empty method matches every method, and the path may be given with or without its query.
    for (const Request& r : requests_)
        if ((method.isEmpty() || r.method == method.toUpper()) && (r.path == path || r.target == path)) out.append(r);
    return out;
}

// Counts requests to all paths, including those recorded before the call.
bool FakeVelmora::waitForRequests(int n, int ms) const {
    return spinUntil([&] { return requests_.size() >= n; }, ms);
}

void FakeVelmora::onConnection() {
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadable(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            buffers_.remove(s);
            // Deleted later because the socket is still emitting the signal that led here.
            s->deleteLater();
        });
    }
}

void FakeVelmora::onReadable(QTcpSocket* s) {
    // A reference into the hash: it gathers the parts over several calls and must not be used
    // after the remove() below.
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;

    const QList<QByteArray> lines = buf.left(end).split('\n');
    Request r;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0).toUpper();
    r.target = QString::fromUtf8(first.value(1));
    const qsizetype q = r.target.indexOf(QLatin1Char('?'));
    r.path = q < 0 ? r.target : r.target.left(q);
    r.query = q < 0 ? QString() : r.target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // Without the header the body counts as empty, so a GET is complete at its blank line.
    const qsizetype length = r.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's own length: with `end` at 40 and a body of 10, the request is
    // complete at 54 bytes.
    if (buf.size() < end + 4 + length) return;  // the body is still arriving
    r.body = buf.mid(end + 4, length);
    buffers_.remove(s);
    // One request per connection: the reply says "Connection: close".
    disconnect(s, &QTcpSocket::readyRead, this, nullptr);

    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &err);
    // Only a JSON object is kept; an array or invalid text leaves `jsonObject` unset, and the raw
    // body is still there.
    if (err.error == QJsonParseError::NoError && doc.isObject()) {
        r.json = doc.object();
        r.jsonObject = true;
    }
    requests_.append(r);
    // Chosen before the signal goes out, so a slot that changes the routes affects the next
    // request, not this one. The request is already on record by then.
    const Reply answer = replyFor(r);
    emit requestReceived(r);

    // The socket stays open without a byte sent, so the client runs into its own timeout.
    if (answer.hang) return;
    // A negative cut position means dropping before any byte. A reply from cutShort() also may
    // have `drop` set, but must go on to send() for its first half.
    if (answer.drop && answer.cutBodyAt < 0) {
        s->abort();
        return;
    }
    const bool head = r.method == "HEAD";
    // Tested before the delay, so a reply that has both waits for release() and goes out without
    // the delay.
    if (answer.held) {
        held_.append({QPointer<QTcpSocket>(s), answer, head});
        return;
    }
    if (answer.delayMs > 0) {
        // The client may leave during the delay and the socket be deleted; the guard is then null
        // and nothing is sent.
        QPointer<QTcpSocket> guard(s);
        QTimer::singleShot(answer.delayMs, this, [this, guard, answer, head] {
            if (guard) send(guard, answer, head);
        });
        return;
    }
    send(s, answer, head);
}

FakeVelmora::Route* FakeVelmora::route(const QByteArray& method, const QString& target) {
    // HEAD is answered like GET.
    QList<QByteArray> methods{method};
    // HEAD looks for a route of its own first, then one for GET, then one for any method.
    if (method == "HEAD") methods.append("GET");
    methods.append(QByteArray());
    for (const QByteArray& m : methods) {
        const auto it = routes_.find(key(m, target));
        // Points into `routes_`, so the result is good only until the routes change.
        if (it != routes_.end()) return &it.value();
    }
    return nullptr;
}

FakeVelmora::Reply FakeVelmora::replyFor(const Request& r) {
    // The target with its query goes first, so a route for "/a?x=1" wins over one for "/a". If the
    // first route has nothing left to give, such as a used-up queue with no handler or standing
    // reply, the plain path is tried, then the fallback.
    for (const QString& target : {r.target, r.path}) {
        Route* rt = route(r.method, target);
        if (!rt) continue;
        if (!rt->queued.empty()) {
            Reply out = rt->queued.front();
            rt->queued.pop_front();
            return out;
        }
        if (rt->handler) return rt->handler(r);
        if (rt->standing) return *rt->standing;
    }
    return fallback_;
}

void FakeVelmora::send(QTcpSocket* s, const Reply& a, bool headOnly) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
    head += "Content-Type: " + a.contentType + "\r\n";
    if (a.streamChunk <= 0 && !a.noLength) head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& h : a.headers) head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    s->write(head);
    if (a.streamChunk > 0 && !headOnly) {
        // Child of the socket, so the ticking ends when the client's socket is deleted.
        auto* tick = new QTimer(s);
        const QByteArray chunk(a.streamChunk, 'z');
        // Shared because the callback runs many times and has to keep the count between runs.
        auto left = std::make_shared<qint64>(a.streamTotal);
        // Written only while the client keeps up, so an unread stream does not fill this side.
        connect(tick, &QTimer::timeout, s, [s, chunk, left, tick] {
            // A tick is skipped once four chunks and 64 KiB are waiting: with chunks of 1000
            // bytes, at 69536.
            if (s->bytesToWrite() >= 4 * chunk.size() + 65536) return;
            // A negative total means an endless stream, ended only by the client or with the
            // server.
            if (*left < 0) {
                s->write(chunk);
                return;
            }
            const qint64 n = std::min<qint64>(*left, chunk.size());
            s->write(chunk.constData(), n);
            *left -= n;
            if (*left == 0) {
                tick->stop();
                // Bytes already written still go out before the socket closes, unlike with
                // abort().
                s->disconnectFromHost();
            }
        });
        tick->start(a.streamEveryMs);
        return;
    }
    if (a.paceChunk > 0 && !headOnly) {
        auto da = std::make_shared<qsizetype>(0);
        const auto tiep = [s, body = a.body, chunk = a.paceChunk, da] {
            // The next piece is written only when less than one chunk is waiting, so the body
            // leaves no faster than the client takes it. The head counts too: with a small chunk
            // the first piece waits until the head is mostly gone.
            while (*da < body.size() && s->bytesToWrite() < chunk) {
                const qsizetype n = std::min(chunk, body.size() - *da);
                s->write(body.constData() + *da, n);
                *da += n;
            }
            if (*da == body.size()) s->disconnectFromHost();
        };
        connect(s, &QTcpSocket::bytesWritten, s, tiep);
        // The first call starts the writing; each bytesWritten signal then continues from the
        // shared offset.
        tiep();
        return;
    }
    if (a.cutBodyAt >= 0) {
        s->write(a.body.left(a.cutBodyAt));
        if (a.drop) s->disconnectFromHost();
        return;
    }
    // A HEAD reply keeps the Content-Length of the body but leaves the body out.
    if (!headOnly) s->write(a.body);
    s->disconnectFromHost();
}

}  // namespace testsupport
