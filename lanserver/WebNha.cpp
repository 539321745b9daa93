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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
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
// With `imLang` the client has gone quiet before ending its headers, as displays that send
// the request in one packet without the blank line do: what came is the request, bodiless.
Tach tachYeuCau(const QByteArray& du, YeuCau& yeuCau, bool imLang = false) {
    qsizetype dau = 0;
    // Empty lines before the request line are skipped.
    while (du.size() - dau >= 2 && du[dau] == '\r' && du[dau + 1] == '\n') dau += 2;
    qsizetype hetDau = du.indexOf("\r\n\r\n", dau);
    const bool coDongTrong = hetDau >= 0;
    if (!coDongTrong) {
        if (du.size() >= WebNha::toiDaByte) return Tach::TuChoi;
        if (!imLang) return Tach::ChoDau;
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

    const qsizetype het = doDai && coDongTrong ? thanTu + *doDai : du.size();
    if (het > WebNha::toiDaByte) return Tach::TuChoi;
    if (du.size() < het) return Tach::ChoThan;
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
        // The sockets go with this object; they must not call back into it on their way.
        for (const auto& [id, k] : ketNoi_) k.socket->disconnect(this);
    }

    void mo(qintptr moTaSocket);

    void traLenh(quint64 id, bool ok) {
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end() || it->second.buoc != Buoc::ChoLenh) return;
        gui(id, traLoiLenh(ok));
    }

private:
    enum class Buoc { Doc, ChoLenh, DaTraLoi };
    struct KetNoi {
        QTcpSocket* socket = nullptr;
        QByteArray du;
        Buoc buoc = Buoc::Doc;
        QTimer* im = nullptr;  // made for a request whose headers have not ended yet
    };

    void doc(quint64 id) {
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end()) return;
        KetNoi& k = it->second;
        if (k.buoc != Buoc::Doc) {
            // Anything after the request is not read.
            k.socket->readAll();
            return;
        }
        k.du += k.socket->read(WebNha::toiDaByte + 1 - k.du.size());
        YeuCau yeuCau;
        const Tach tach = tachYeuCau(k.du, yeuCau);
        if (tach == Tach::ChoDau) {
            choIm(id, k);
        } else if (k.im) {
            k.im->stop();
        }
        switch (tach) {
        case Tach::ChoDau:
        case Tach::ChoThan:
            if (k.socket->state() != QAbstractSocket::ConnectedState) dong(id);
            return;
        case Tach::TuChoi:
            dong(id);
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
            k.im = new QTimer(k.socket);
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
            dong(id);
            return;
        }
        it->second.du.clear();
        phucVu(id, yeuCau);
    }

    void phucVu(quint64 id, const YeuCau& yeuCau) {
        if (yeuCau.dong.startsWith("POST /lenh")) {
            lenh(id, yeuCau);
        } else if (yeuCau.dong.startsWith("GET /do") || yeuCau.dong.startsWith("GET / ")) {
            gui(id, soDo());
        } else {
            gui(id, traLoiKhongCo());
        }
    }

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
        KetNoi& k = ketNoi_.at(id);
        k.buoc = Buoc::ChoLenh;
        // The socket stops reading meanwhile (a full read buffer), so a client that has already
        // ended its sending side is not taken for gone before it has its answer.
        k.socket->ungetChar('\n');
        k.socket->setReadBufferSize(1);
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
        it->second.buoc = Buoc::DaTraLoi;
        QTcpSocket* socket = it->second.socket;
        socket->setReadBufferSize(0);
        socket->write(traLoi);
        // Closes once the reply is out; the connection is forgotten on `disconnected`.
        socket->disconnectFromHost();
    }

    // Drops a connection without a reply.
    void dong(quint64 id) {
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end()) return;
        QTcpSocket* socket = it->second.socket;
        socket->abort();
        xong(id);
    }

    void xong(quint64 id);

    void xetHetHan() {
        // Every connection gets the same time, so the deadlines come in the order they were set.
        while (!hanChot_.empty() && hanChot_.front().first.hasExpired()) {
            const quint64 id = hanChot_.front().second;
            hanChot_.pop_front();
            dong(id);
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
    quint64 soKetNoi_ = 0;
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
// them out to the hands in turn.
class Cua : public QObject {
public:
    struct TayLuong {
        Tay* tay;
        HopThu* hop;
    };

    Cua(HopThu& hop, const WebNha::CauHinh& cauHinh, std::shared_ptr<TrangThaiChung> chung)
        : hop_(hop), cauHinh_(cauHinh), chung_(std::move(chung)) {}

    void datTay(std::vector<TayLuong> tay) { tay_ = std::move(tay); }

    void bat() {
        auto* nghe = new MayNghe;
        nghe->setParent(this);
        nghe->moi = [this](qintptr socket) { nhan(socket); };
        if (!nghe->listen(cauHinh_.diaChi, cauHinh_.cong)) {
            datLoi(nghe->errorString());
            delete nghe;
            return;
        }
        connect(nghe, &QTcpServer::acceptError, this, [this, nghe] { datLoi(nghe->errorString()); });
        if (tamDung_) nghe->pauseAccepting();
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
        delete nghe_.data();
        bat();
    }

    // Stops for good: no listener, nothing more handed out.
    void dung() {
        daDung_ = true;
        delete nghe_.data();
        for (const qintptr moTaSocket : cho_) ::close(int(moTaSocket));
        cho_.clear();
    }

    // A hand has closed a connection; called on that hand's thread.
    void motDong() {
        dangMo_.fetch_sub(1);
        if (tamDung_.load()) hop_.gui([this] { tiep(); });
    }

private:
    void datLoi(const QString& moTa) {
        const QString loi = Chu::congLoi(cauHinh_.cong) + QStringLiteral(": ") + moTa;
        const std::lock_guard khoa(chung_->khoa);
        chung_->loi = loi;
    }

    void nhan(qintptr moTaSocket) {
        if (dangMo_.load() >= cauHinh_.toiDaKetNoi) {
            // Accepted in the same round as the one that filled the last place: it waits its turn.
            cho_.push_back(moTaSocket);
            return;
        }
        giao(moTaSocket);
    }

    void giao(qintptr moTaSocket) {
        if (daDung_) {
            ::close(int(moTaSocket));
            return;
        }
        if (dangMo_.fetch_add(1) + 1 >= cauHinh_.toiDaKetNoi && !tamDung_.load()) {
            tamDung_.store(true);
            if (nghe_) nghe_->pauseAccepting();
            // A hand may have closed one just before it could see the pause.
            if (dangMo_.load() < cauHinh_.toiDaKetNoi) hop_.gui([this] { tiep(); });
        }
        const TayLuong& tay = tay_[luot_++ % tay_.size()];
        if (tay.hop == &hop_) {
            tay.tay->mo(moTaSocket);
            return;
        }
        // Closed by the holder if the hand's thread ends before it is served.
        auto giu = std::shared_ptr<qintptr>(new qintptr(moTaSocket), [](qintptr* p) {
            if (*p >= 0) ::close(int(*p));
            delete p;
        });
        tay.hop->gui([t = tay.tay, giu] { t->mo(std::exchange(*giu, -1)); });
    }

    void tiep() {
        while (!cho_.empty() && dangMo_.load() < cauHinh_.toiDaKetNoi) {
            const qintptr moTaSocket = cho_.front();
            cho_.pop_front();
            giao(moTaSocket);
        }
        if (tamDung_.load() && cho_.empty() && dangMo_.load() < cauHinh_.toiDaKetNoi) {
            tamDung_.store(false);
            if (nghe_) nghe_->resumeAccepting();
        }
    }

    HopThu& hop_;
    const WebNha::CauHinh& cauHinh_;
    std::shared_ptr<TrangThaiChung> chung_;
    std::vector<TayLuong> tay_;
    size_t luot_ = 0;
    QPointer<MayNghe> nghe_;
    std::deque<qintptr> cho_;  // accepted, not yet handed out
    std::atomic<int> dangMo_{0};
    std::atomic<bool> tamDung_{false};
    bool daDung_ = false;
};

void Tay::mo(qintptr moTaSocket) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(moTaSocket)) {
        delete socket;
        ::close(int(moTaSocket));
        cua_->motDong();
        return;
    }
    // Strangers get no answer at all.
    if (!WebNha::diaChiNha(socket->peerAddress())) {
        socket->abort();
        delete socket;
        cua_->motDong();
        return;
    }
    const quint64 id = ++soKetNoi_;
    ketNoi_.emplace(id, KetNoi{socket, {}, Buoc::Doc});
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { doc(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { xong(id); });
    // Connections mostly end in the order they came, so finished ones are dropped from the front.
    while (!hanChot_.empty() && ketNoi_.count(hanChot_.front().second) == 0) hanChot_.pop_front();
    hanChot_.emplace_back(QDeadlineTimer(cauHinh_.hanMs), id);
    if (!hetHan_.isActive()) hetHan_.start(int(hanChot_.front().first.remainingTime()));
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
    QTcpSocket* socket = it->second.socket;
    ketNoi_.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
    cua_->motDong();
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
