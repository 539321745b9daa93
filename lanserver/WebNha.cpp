#include "lanserver/WebNha.h"

#include "core/Chu.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QJsonDocument>
#include <QPointer>
#include <QStringDecoder>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

QByteArray traLoi(int ma, QByteArrayView than) {
    QByteArray kq;
    kq.reserve(160 + than.size());
    kq += "HTTP/1.1 ";
    kq += QByteArray::number(ma);
    kq += ma == 200 ? " OK" : " ERR";
    kq += "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ";
    kq += QByteArray::number(than.size());
    kq += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    kq += than;
    return kq;
}

const QByteArray& traLoiChuaDoc() {
    static const QByteArray kq = traLoi(503, QStringLiteral("{\"error\":\"chưa đọc được cảm biến\"}").toUtf8());
    return kq;
}
const QByteArray& traLoiKhongCo() {
    static const QByteArray kq = traLoi(404, "{\"error\":\"not found\"}");
    return kq;
}
const QByteArray& traLoiLenh(bool ok) {
    static const QByteArray duoc = traLoi(200, "{\"ok\":true}");
    static const QByteArray khong = traLoi(400, "{\"ok\":false}");
    return ok ? duoc : khong;
}

enum class Tach { ChoDau, ChoThan, TuChoi, Du };

struct YeuCau {
    QByteArray dong;  // the request line
    bool coOrigin = false;
    QByteArray than;
};

bool laUtf8(QByteArrayView du) {
    QStringDecoder giai(QStringDecoder::Utf8);
    const QString bo = giai.decode(du);
    return !giai.hasError();
}

std::optional<qsizetype> docDoDai(QByteArrayView giaTri) {
    if (giaTri.isEmpty() || giaTri.size() > 9) return std::nullopt;
    qsizetype n = 0;
    for (const char c : giaTri) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Looks for one whole request in what has arrived: its headers up to the blank line, then as
// many body bytes as Content-Length announces (without one, the body is what came along).
// With `daHet` nothing more will come (the client has ended its sending side, or has gone quiet
// before ending its headers, as displays that send the request in one packet without the blank
// line do): what came is the request, with the body that came along.
Tach tachYeuCau(const QByteArray& du, YeuCau& yeuCau, bool daHet = false) {
    qsizetype dau = 0;
    // Empty lines before the request line are skipped.
    while (du.size() - dau >= 2 && du[dau] == '\r' && du[dau + 1] == '\n') dau += 2;
    qsizetype hetDau = du.indexOf("\r\n\r\n", dau);
    const bool coDongTrong = hetDau >= 0;
    if (!coDongTrong) {
        if (du.size() >= WebNha::toiDaByte) return Tach::TuChoi;
        if (!daHet) return Tach::ChoDau;
        hetDau = du.size();
    }
    const qsizetype thanTu = coDongTrong ? hetDau + 4 : du.size();

    const QByteArrayView khoiDau = QByteArrayView(du).sliced(dau, hetDau - dau);
    qsizetype dongHet = khoiDau.indexOf("\r\n");
    if (dongHet < 0) dongHet = khoiDau.size();
    std::optional<qsizetype> doDai;
    bool coOrigin = false;
    qsizetype tu = dongHet + 2;
    while (tu < khoiDau.size()) {
        qsizetype het = khoiDau.sliced(tu).indexOf("\r\n");
        het = het < 0 ? khoiDau.size() : tu + het;
        const QByteArrayView dong = khoiDau.sliced(tu, het - tu);
        tu = het + 2;
        const qsizetype hai = dong.indexOf(':');
        if (hai <= 0) continue;
        const QByteArrayView ten = dong.first(hai).trimmed();
        const QByteArrayView giaTri = dong.sliced(hai + 1).trimmed();
        if (ten.compare("content-length", Qt::CaseInsensitive) == 0) {
            const std::optional<qsizetype> n = docDoDai(giaTri);
            // An unreadable or contradictory length leaves no way to tell where the request ends.
            if (!n || (doDai && *doDai != *n)) return Tach::TuChoi;
            doDai = n;
        } else if (ten.compare("origin", Qt::CaseInsensitive) == 0) {
            coOrigin = true;
        }
    }

    qsizetype het = doDai && coDongTrong ? thanTu + *doDai : du.size();
    if (het > WebNha::toiDaByte) return Tach::TuChoi;
    if (du.size() < het) {
        if (!daHet) return Tach::ChoThan;
        het = du.size();
    }
    if (!laUtf8(QByteArrayView(du).first(het))) return Tach::TuChoi;
    yeuCau.dong = khoiDau.first(dongHet).toByteArray();
    yeuCau.coOrigin = coOrigin;
    yeuCau.than = du.sliced(thanTu, het - thanTu);
    return Tach::Du;
}

bool laIPv4Nha(quint32 ip) {
    return (ip >> 24) == 127         // loopback
           || (ip >> 24) == 10       // 10/8
           || (ip >> 20) == 0xAC1    // 172.16/12
           || (ip >> 16) == 0xC0A8   // 192.168/16
           || (ip >> 16) == 0xA9FE;  // link-local 169.254/16
}

class MayNghe : public QTcpServer {
public:
    std::function<void(qintptr)> moi;

protected:
    void incomingConnection(qintptr socket) override { moi(socket); }
};

// Work handed to an object's thread: queued under a lock, and the object woken by a plain event.
// (The lock, not the event queue, is what orders the work after its hand-over.)
class HopThu : public QObject {
public:
    void gui(std::function<void()> viec) {
        QEvent* danhThuc = nullptr;
        {
            const std::lock_guard khoa(khoa_);
            viec_.push_back(std::move(viec));
            if (daGoi_) return;
            daGoi_ = true;
            danhThuc = new QEvent(QEvent::User);
        }
        QCoreApplication::postEvent(this, danhThuc);
    }

protected:
    bool event(QEvent* e) override {
        // Taking the lock first also orders the wake-up event itself after its making.
        std::unique_lock khoa(khoa_);
        if (e->type() != QEvent::User) {
            khoa.unlock();
            return QObject::event(e);
        }
        std::deque<std::function<void()>> viec;
        viec.swap(viec_);
        daGoi_ = false;
        khoa.unlock();
        for (const std::function<void()>& v : viec) v();
        return true;
    }

private:
    std::mutex khoa_;
    std::deque<std::function<void()>> viec_;
    bool daGoi_ = false;
};

// A thread of the server's with an event loop; what lives there is built and destroyed there.
class Luong {
public:
    // Starts the thread and waits until `dung` has built its objects there.
    explicit Luong(const std::function<void(HopThu&)>& dung) {
        std::mutex khoa;
        std::condition_variable xong;
        bool san = false;
        chay_ = std::thread([&] {
            QEventLoop vong;
            HopThu hop;
            dung(hop);
            {
                // Notified under the lock: the waiter's locals must outlive the call.
                const std::lock_guard k(khoa);
                vong_ = &vong;
                hop_ = &hop;
                san = true;
                xong.notify_all();
            }
            vong.exec();
        });
        std::unique_lock k(khoa);
        xong.wait(k, [&] { return san; });
    }

    // Runs `viec` there and waits for it. Never call from the thread itself.
    void cho(const std::function<void()>& viec) {
        std::mutex khoa;
        std::condition_variable xong;
        bool daXong = false;
        hop_->gui([&] {
            viec();
            const std::lock_guard k(khoa);
            daXong = true;
            xong.notify_all();
        });
        std::unique_lock k(khoa);
        xong.wait(k, [&] { return daXong; });
    }

    // Runs `don` there, ends the loop and waits for the thread to end.
    void ket(std::function<void()> don) {
        QEventLoop* vong = vong_;
        hop_->gui([vong, don = std::move(don)] {
            don();
            vong->quit();
        });
        chay_.join();
    }

private:
    std::thread chay_;
    QEventLoop* vong_ = nullptr;
    HopThu* hop_ = nullptr;
};

}  // namespace

// What the threads share: the error text and port, read from the main thread.
struct TrangThaiChung {
    mutable std::mutex khoa;
    std::optional<QString> loi;
    quint16 cong = 0;
};

class Cua;
class Tay;

QCoro::Task<void> chayLenh(std::function<QCoro::Task<bool>(const QString&)> lenh, QString viec,
                           QPointer<HopThu> chinh, HopThu* hop, Tay* ben, quint64 id);

// Serves the connections handed to it, on its own thread: reads each request, answers, closes.
// The sockets are driven directly: a client that ends its sending side right after its request
// must still get the answer, and a Qt socket would take that end for a closed connection.
class Tay : public QObject {
public:
    Tay(HopThu& hopChinh, HopThu& hop, Cua* cua, const WebNha::NguonDuLieu& nguon, const WebNha::CauHinh& cauHinh,
        QJsonValue ten, QJsonValue phienBan)
        : hopChinh_(hopChinh), hop_(hop), cua_(cua), nguon_(nguon), cauHinh_(cauHinh), ten_(std::move(ten)),
          phienBan_(std::move(phienBan)) {
        hetHan_.setSingleShot(true);
        connect(&hetHan_, &QTimer::timeout, this, [this] { xetHetHan(); });
    }

    ~Tay() override {
        // The notifiers and timers go with this object.
        for (const auto& [id, k] : ketNoi_) ::close(k.fd);
    }

    // Takes an accepted socket; `id` is the number the listener gave it.
    void mo(qintptr moTaSocket, quint64 id);

    void traLenh(quint64 id, bool ok) {
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end() || it->second.buoc != Buoc::ChoLenh) return;
        gui(id, traLoiLenh(ok));
    }

    // Makes room for a newer connection: drops this one unless its whole request has come.
    // What it has sent and not been read yet is read first, so a request that arrived a moment
    // ago is answered, not dropped.
    void nhuong(quint64 id) {
        for (int lan = 0; lan < 8; ++lan) {
            const auto it = ketNoi_.find(id);
            if (it == ketNoi_.end() || it->second.buoc != Buoc::Doc) return;
            int coSan = 0;
            if (::ioctl(it->second.fd, FIONREAD, &coSan) != 0 || coSan <= 0) break;
            docDuoc(id);
        }
        const auto it = ketNoi_.find(id);
        if (it != ketNoi_.end() && it->second.buoc == Buoc::Doc) xong(id);
    }

private:
    enum class Buoc { Doc, ChoLenh, Gui };
    struct KetNoi {
        int fd = -1;
        QObject* vo = nullptr;  // holds the notifiers and the timer below
        QSocketNotifier* doc = nullptr;
        QSocketNotifier* ghi = nullptr;  // made when a reply has to wait for room
        QTimer* im = nullptr;            // made for a request whose headers have not ended yet
        QByteArray du;
        QByteArray traLoi;
        qsizetype daGui = 0;
        Buoc buoc = Buoc::Doc;
    };

    void docDuoc(quint64 id) {
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end()) return;
        KetNoi& k = it->second;
        char dem[16384];
        // While reading the request, at most one byte beyond the largest is taken.
        const qsizetype muon =
            k.buoc == Buoc::Doc ? std::min<qsizetype>(sizeof dem, WebNha::toiDaByte + 1 - k.du.size()) : sizeof dem;
        const ssize_t n = ::recv(k.fd, dem, size_t(muon), 0);
        if (n < 0) {
            if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) xong(id);
            return;
        }
        const bool daHet = n == 0;  // the client has ended its sending side
        if (daHet) k.doc->setEnabled(false);
        // Anything after the request is not read.
        if (k.buoc != Buoc::Doc) return;
        if (daHet && k.du.isEmpty()) {
            xong(id);
            return;
        }
        k.du.append(dem, n);
        YeuCau yeuCau;
        const Tach tach = tachYeuCau(k.du, yeuCau, daHet);
        if (tach == Tach::ChoDau) {
            choIm(id, k);
        } else if (k.im) {
            k.im->stop();
        }
        switch (tach) {
        case Tach::ChoDau:
        case Tach::ChoThan:
            return;
        case Tach::TuChoi:
            xong(id);
            return;
        case Tach::Du:
            k.du.clear();
            phucVu(id, yeuCau);
            return;
        }
    }

    // (Re)starts the wait for the rest of the headers: a client that says nothing more for a
    // moment has sent its whole request.
    void choIm(quint64 id, KetNoi& k) {
        if (!k.im) {
            k.im = new QTimer(k.vo);
            k.im->setSingleShot(true);
            connect(k.im, &QTimer::timeout, this, [this, id] { hetIm(id); });
        }
        k.im->start(cauHinh_.imMs);
    }

    void hetIm(quint64 id) {
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end() || it->second.buoc != Buoc::Doc) return;
        YeuCau yeuCau;
        if (tachYeuCau(it->second.du, yeuCau, true) != Tach::Du) {
            xong(id);
            return;
        }
        it->second.du.clear();
        phucVu(id, yeuCau);
    }

    void phucVu(quint64 id, const YeuCau& yeuCau);

    void lenh(quint64 id, const YeuCau& yeuCau) {
        // A browser page on the home network can post here too, but it always says where it
        // comes from; the display never does.
        if (yeuCau.coOrigin || !nguon_.lenh) {
            gui(id, traLoiLenh(false));
            return;
        }
        const QJsonValue nhac = QJsonDocument::fromJson(yeuCau.than).object().value(QStringLiteral("nhac"));
        if (!nhac.isString()) {
            gui(id, traLoiLenh(false));
            return;
        }
        ketNoi_.at(id).buoc = Buoc::ChoLenh;
        // The command acts on the main thread's music state, so it starts there; the answer comes
        // back here. The connection may be gone by then (time limit): the answer is dropped.
        hopChinh_.gui([chinh = QPointer<HopThu>(&hopChinh_), lenh = nguon_.lenh, viec = nhac.toString(), hop = &hop_,
                       ben = this, id] { chayLenh(lenh, viec, chinh, hop, ben, id); });
    }

    QByteArray soDo() {
        std::shared_ptr<const SoDo> d = nguon_.laySoDo ? nguon_.laySoDo() : nullptr;
        if (!d) return traLoiChuaDoc();
        std::shared_ptr<const QJsonObject> game = nguon_.layGame ? nguon_.layGame() : nullptr;
        std::shared_ptr<const QJsonObject> nhac = nguon_.layNhac ? nguon_.layNhac() : nullptr;
        // The hub replaces its values whole, so the same three objects give the same reply.
        if (d == daGui_.soDo && game == daGui_.game && nhac == daGui_.nhac) return daGui_.traLoi;

        QJsonObject o = d->json();
        o.insert(QStringLiteral("ten"), ten_);
        o.insert(QStringLiteral("phienBan"), phienBan_);
        o.insert(QStringLiteral("he"), QStringLiteral("mac"));
        o.insert(QStringLiteral("game"), game ? QJsonValue(*game) : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("nhac"), nhac ? QJsonValue(*nhac) : QJsonValue(QJsonValue::Null));
        daGui_ = {std::move(d), std::move(game), std::move(nhac),
                  traLoi(200, QJsonDocument(o).toJson(QJsonDocument::Compact))};
        return daGui_.traLoi;
    }

    void gui(quint64 id, const QByteArray& traLoi) {
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end()) return;
        it->second.buoc = Buoc::Gui;
        it->second.traLoi = traLoi;
        guiTiep(id);
    }

    void guiTiep(quint64 id) {
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end()) return;
        KetNoi& k = it->second;
        while (k.daGui < k.traLoi.size()) {
            const ssize_t n =
                ::send(k.fd, k.traLoi.constData() + k.daGui, size_t(k.traLoi.size() - k.daGui), MSG_NOSIGNAL);
            if (n >= 0) {
                k.daGui += n;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!k.ghi) {
                    k.ghi = new QSocketNotifier(k.fd, QSocketNotifier::Write, k.vo);
                    connect(k.ghi, &QSocketNotifier::activated, this, [this, id] { guiTiep(id); });
                }
                k.ghi->setEnabled(true);
                return;
            } else if (errno != EINTR) {
                xong(id);  // the client is gone
                return;
            }
        }
        // Input left unread would make the close a reset, which can cost the client its reply.
        char dem[4096];
        for (int i = 0; i < 16 && ::recv(k.fd, dem, sizeof dem, MSG_DONTWAIT) > 0; ++i) {
        }
        xong(id);
    }

    // Closes a connection and forgets it, with or without a reply.
    void xong(quint64 id);

    void xetHetHan() {
        // Every connection gets the same time, so the deadlines come in the order they were set.
        while (!hanChot_.empty() && hanChot_.front().first.hasExpired()) {
            const quint64 id = hanChot_.front().second;
            hanChot_.pop_front();
            xong(id);
        }
        if (!hanChot_.empty()) hetHan_.start(int(hanChot_.front().first.remainingTime()));
    }

    HopThu& hopChinh_;  // the thread the WebNha lives in
    HopThu& hop_;       // this one's
    Cua* cua_;
    const WebNha::NguonDuLieu& nguon_;
    const WebNha::CauHinh& cauHinh_;
    const QJsonValue ten_;
    const QJsonValue phienBan_;

    std::unordered_map<quint64, KetNoi> ketNoi_;
    std::deque<std::pair<QDeadlineTimer, quint64>> hanChot_;
    QTimer hetHan_{this};

    struct DaGui {
        std::shared_ptr<const SoDo> soDo;
        std::shared_ptr<const QJsonObject> game;
        std::shared_ptr<const QJsonObject> nhac;
        QByteArray traLoi;
    } daGui_;
};

// The listener, on the first server thread: accepts connections, keeps the cap and deals
// them out to the hands in turn. It accepts at once even when every place is taken: the
// connection that has waited longest without sending its whole request then makes room, so
// clients that trickle their requests or send nothing cannot keep the display out. It never
// stops accepting on its own: the kernel's queue, once full, makes new clients wait seconds
// before they try again.
class Cua : public QObject {
public:
    struct TayLuong {
        Tay* tay;
        HopThu* hop;
    };

    // Connections the kernel holds for the listener before they are accepted; the system may
    // cap it lower.
    static constexpr int hangDoiNghe = 1024;
    // Accepted connections waiting for a place. Beyond this, the oldest waiting one that has
    // sent nothing is closed at once (else the oldest), so a flood holds few descriptors.
    static constexpr size_t toiDaCho = 128;
    // After the process ran out of descriptors, accepting starts again this much later.
    static constexpr int nghiHetMoTaMs = 100;

    Cua(HopThu& hop, const WebNha::CauHinh& cauHinh, std::shared_ptr<TrangThaiChung> chung)
        : hop_(hop), cauHinh_(cauHinh), chung_(std::move(chung)) {
        nghiNhan_.setSingleShot(true);
        connect(&nghiNhan_, &QTimer::timeout, this, [this] {
            if (nghe_) nghe_->resumeAccepting();
        });
    }

    void datTay(std::vector<TayLuong> tay) { tay_ = std::move(tay); }

    void bat() {
        auto* nghe = new MayNghe;
        nghe->setParent(this);
        nghe->moi = [this](qintptr socket) { nhan(socket); };
        nghe->setListenBacklogSize(hangDoiNghe);
        if (!nghe->listen(cauHinh_.diaChi, cauHinh_.cong)) {
            datLoi(nghe->errorString());
            delete nghe;
            return;
        }
        connect(nghe, &QTcpServer::acceptError, this, [this, nghe](QAbstractSocket::SocketError loi) {
            // Out of descriptors is a moment of overload, not a broken listener: Qt has paused
            // accepting, which starts again once some connections are gone.
            if (loi == QAbstractSocket::SocketResourceError) {
                nghiNhan_.start(nghiHetMoTaMs);
                return;
            }
            datLoi(nghe->errorString());
        });
        nghe_ = nghe;
        const std::lock_guard khoa(chung_->khoa);
        chung_->cong = nghe->serverPort();
    }

    void thuLai() {
        {
            const std::lock_guard khoa(chung_->khoa);
            if (nghe_ && !chung_->loi) return;
            chung_->loi.reset();
            chung_->cong = 0;
        }
        nghiNhan_.stop();
        delete nghe_.data();
        bat();
    }

    // Stops for good: no listener, nothing more handed out.
    void dung() {
        daDung_ = true;
        nghiNhan_.stop();
        noNhuong_ = 0;
        delete nghe_.data();
        for (const qintptr moTaSocket : cho_) ::close(int(moTaSocket));
        cho_.clear();
    }

    // The whole request of a connection has come: it no longer gives way to newer ones.
    // Called on the hand's thread.
    void daDu(quint64 id) {
        const std::lock_guard khoa(khoaDoc_);
        dangDoc_.erase(id);
    }

    // A hand has closed a connection; called on that hand's thread.
    void motDong(quint64 id) {
        daDu(id);
        // Only a close from a full house can let a waiting connection in.
        if (dangMo_.fetch_sub(1) >= cauHinh_.toiDaKetNoi) hop_.gui([this] { tiep(); });
    }

private:
    void datLoi(const QString& moTa) {
        const QString loi = Chu::congLoi(cauHinh_.cong) + QStringLiteral(": ") + moTa;
        const std::lock_guard khoa(chung_->khoa);
        chung_->loi = loi;
    }

    void nhan(qintptr moTaSocket) {
        cho_.push_back(moTaSocket);
        tiep();
        if (cho_.empty()) return;
        // Every place is taken: the one that has waited longest for its request makes room.
        ++noNhuong_;
        nhuongCho();
        if (cho_.size() > toiDaCho) boCho();
    }

    // Closes one waiting connection, the oldest that has sent nothing, else the oldest.
    void boCho() {
        auto bo = cho_.begin();
        for (auto it = cho_.begin(); it != cho_.end(); ++it) {
            int coSan = 0;
            if (::ioctl(int(*it), FIONREAD, &coSan) == 0 && coSan == 0) {
                bo = it;
                break;
            }
        }
        ::close(int(*bo));
        cho_.erase(bo);
    }

    // For each waiting connection, asks the hand of the connection that has waited longest
    // for its request to drop it. When none can be dropped (every place is being answered),
    // the next close lets the waiting ones in.
    void nhuongCho() {
        noNhuong_ = std::min(noNhuong_, cho_.size());
        while (noNhuong_ > 0) {
            std::optional<std::pair<quint64, size_t>> chon;
            {
                const std::lock_guard khoa(khoaDoc_);
                if (dangDoc_.empty()) return;
                const auto it = dangDoc_.begin();
                chon.emplace(it->first, it->second);
                dangDoc_.erase(it);
            }
            --noNhuong_;
            Tay* tay = tay_[chon->second].tay;
            tay_[chon->second].hop->gui([tay, id = chon->first] { tay->nhuong(id); });
        }
    }

    void giao(qintptr moTaSocket) {
        if (daDung_) {
            ::close(int(moTaSocket));
            return;
        }
        dangMo_.fetch_add(1);
        const size_t chiSo = luot_++ % tay_.size();
        const quint64 id = ++soKetNoi_;
        {
            const std::lock_guard khoa(khoaDoc_);
            dangDoc_.emplace_hint(dangDoc_.end(), id, chiSo);
        }
        const TayLuong& tay = tay_[chiSo];
        if (tay.hop == &hop_) {
            tay.tay->mo(moTaSocket, id);
            return;
        }
        // Closed by the holder if the hand's thread ends before it is served.
        auto giu = std::shared_ptr<qintptr>(new qintptr(moTaSocket), [](qintptr* p) {
            if (*p >= 0) ::close(int(*p));
            delete p;
        });
        tay.hop->gui([t = tay.tay, giu, id] { t->mo(std::exchange(*giu, -1), id); });
    }

    void tiep() {
        while (!cho_.empty() && dangMo_.load() < cauHinh_.toiDaKetNoi) {
            const qintptr moTaSocket = cho_.front();
            cho_.pop_front();
            giao(moTaSocket);
        }
        if (!cho_.empty()) nhuongCho();
    }

    HopThu& hop_;
    const WebNha::CauHinh& cauHinh_;
    std::shared_ptr<TrangThaiChung> chung_;
    std::vector<TayLuong> tay_;
    size_t luot_ = 0;
    quint64 soKetNoi_ = 0;
    QPointer<QTcpServer> nghe_;
    std::deque<qintptr> cho_;  // accepted, not yet handed out
    std::atomic<int> dangMo_{0};
    // Connections handed out whose request has not come whole, by age, with their hand.
    std::mutex khoaDoc_;
    std::map<quint64, size_t> dangDoc_;
    size_t noNhuong_ = 0;  // waiting connections for which no drop has been asked yet
    QTimer nghiNhan_{this};
    bool daDung_ = false;
};

void Tay::mo(qintptr moTaSocket, quint64 id) {
    const int fd = int(moTaSocket);
    sockaddr_storage diaChi{};
    socklen_t dai = sizeof diaChi;
    const bool coDiaChi = ::getpeername(fd, reinterpret_cast<sockaddr*>(&diaChi), &dai) == 0;
    // Strangers get no answer at all.
    if (!coDiaChi || !WebNha::diaChiNha(QHostAddress(reinterpret_cast<const sockaddr*>(&diaChi))) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        cua_->motDong(id);
        ::close(fd);
        return;
    }
    KetNoi k;
    k.fd = fd;
    k.vo = new QObject(this);
    k.doc = new QSocketNotifier(moTaSocket, QSocketNotifier::Read, k.vo);
    connect(k.doc, &QSocketNotifier::activated, this, [this, id] { docDuoc(id); });
    ketNoi_.emplace(id, std::move(k));
    // Connections mostly end in the order they came, so finished ones are dropped from the front.
    while (!hanChot_.empty() && ketNoi_.count(hanChot_.front().second) == 0) hanChot_.pop_front();
    hanChot_.emplace_back(QDeadlineTimer(cauHinh_.hanMs), id);
    if (!hetHan_.isActive()) hetHan_.start(int(hanChot_.front().first.remainingTime()));
}

void Tay::phucVu(quint64 id, const YeuCau& yeuCau) {
    cua_->daDu(id);
    if (yeuCau.dong.startsWith("POST /lenh")) {
        lenh(id, yeuCau);
    } else if (yeuCau.dong.startsWith("GET /do") || yeuCau.dong.startsWith("GET / ")) {
        gui(id, soDo());
    } else {
        gui(id, traLoiKhongCo());
    }
}

// Runs on the WebNha's thread. The server may have gone while the command ran: its mailbox
// there (`chinh`) goes last, after every hand and its thread, so while it is there the hand
// and its mailbox are too.
QCoro::Task<void> chayLenh(std::function<QCoro::Task<bool>(const QString&)> lenh, QString viec,
                           QPointer<HopThu> chinh, HopThu* hop, Tay* ben, quint64 id) {
    bool ok = false;
    try {
        const bool xong = co_await lenh(viec);
        ok = xong;
    } catch (...) {
        ok = false;
    }
    if (!chinh) co_return;
    hop->gui([ben, id, ok] { ben->traLenh(id, ok); });
}

void Tay::xong(quint64 id) {
    const auto it = ketNoi_.find(id);
    if (it == ketNoi_.end()) return;
    KetNoi k = std::move(it->second);
    ketNoi_.erase(it);
    // The notifiers may be the ones calling: they are stopped now and deleted later.
    k.doc->setEnabled(false);
    if (k.ghi) k.ghi->setEnabled(false);
    if (k.im) k.im->stop();
    k.vo->deleteLater();
    // The place is given back before the client can see the close.
    cua_->motDong(id);
    ::close(k.fd);
}

struct WebNha::Rieng {
    NguonDuLieu nguon;
    CauHinh cauHinh;
    std::shared_ptr<TrangThaiChung> chung = std::make_shared<TrangThaiChung>();
    HopThu hopChinh;  // music commands run here, on the WebNha's thread
    // The first thread holds the listener and a hand; the others a hand each.
    std::vector<std::unique_ptr<Luong>> luong;
    std::vector<Cua::TayLuong> tay;
    Cua* cua = nullptr;
};

WebNha::WebNha(QString ten, QString phienBan, NguonDuLieu nguon, CauHinh cauHinh, QObject* parent)
    : QObject(parent), r_(std::make_unique<Rieng>()) {
    r_->nguon = std::move(nguon);
    r_->cauHinh = std::move(cauHinh);
    const int soLuong = std::max(1, r_->cauHinh.soLuong);
    for (int i = 0; i < soLuong; ++i) {
        Tay* tay = nullptr;
        HopThu* hop = nullptr;
        r_->luong.push_back(std::make_unique<Luong>([&](HopThu& hopLuong) {
            hop = &hopLuong;
            if (i == 0) r_->cua = new Cua(hopLuong, r_->cauHinh, r_->chung);
            tay = new Tay(r_->hopChinh, hopLuong, r_->cua, r_->nguon, r_->cauHinh, QJsonValue(ten), QJsonValue(phienBan));
        }));
        r_->tay.push_back({tay, hop});
    }
    Cua* cua = r_->cua;
    r_->luong.front()->cho([cua, tay = r_->tay] { cua->datTay(tay); });
}

WebNha::~WebNha() {
    Cua* cua = r_->cua;
    r_->luong.front()->cho([cua] { cua->dung(); });
    // The listener's thread goes last: the other hands report closed connections to it.
    for (size_t i = r_->luong.size(); i-- > 1;) {
        Tay* tay = r_->tay[i].tay;
        r_->luong[i]->ket([tay] { delete tay; });
    }
    Tay* tay = r_->tay.front().tay;
    r_->luong.front()->ket([tay, cua] {
        delete tay;
        delete cua;
    });
}

void WebNha::bat() {
    Cua* cua = r_->cua;
    r_->luong.front()->cho([cua] { cua->bat(); });
}

void WebNha::thuLai() {
    Cua* cua = r_->cua;
    r_->luong.front()->cho([cua] { cua->thuLai(); });
}

std::optional<QString> WebNha::loi() const {
    const std::lock_guard khoa(r_->chung->khoa);
    return r_->chung->loi;
}

quint16 WebNha::cong() const {
    const std::lock_guard khoa(r_->chung->khoa);
    return r_->chung->cong;
}

bool WebNha::diaChiNha(const QHostAddress& diaChi) {
    if (diaChi.protocol() == QAbstractSocket::IPv4Protocol) return laIPv4Nha(diaChi.toIPv4Address());
    if (diaChi.protocol() != QAbstractSocket::IPv6Protocol) return false;
    const Q_IPV6ADDR b = diaChi.toIPv6Address();
    bool dauRong = true;  // the first ten bytes are zero
    for (int i = 0; i < 10; ++i) dauRong = dauRong && b[i] == 0;
    if (dauRong && b[10] == 0xff && b[11] == 0xff)
        return laIPv4Nha(quint32(b[12]) << 24 | quint32(b[13]) << 16 | quint32(b[14]) << 8 | quint32(b[15]));
    if (dauRong && b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0 && b[15] == 1) return true;
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;  // link-local fe80::/10
    return (b[0] & 0xfe) == 0xfc;                            // unique-local fc00::/7
}
