#include "lanserver/Tay.h"

#include "lanserver/Cua.h"
#include "lanserver/NhatKy.h"
#include "lanserver/TraLoi.h"

#include <QJsonDocument>
#include <QPointer>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::uint32_t doc = EPOLLIN;
constexpr std::uint32_t ghi = EPOLLOUT;

// Runs on the WebNha's thread. The server may have gone while the command ran: its mailbox
// there (`chinh`) goes last, after every hand and its thread, so while it is there the hand
// and its thread are too.
QCoro::Task<void> chayLenh(std::function<QCoro::Task<bool>(const QString&)> lenh, QString viec, QPointer<HopThu> chinh,
                           LuongPhucVu* luong, Tay* ben, quint64 id) {
    bool ok = false;
    try {
        const bool xong = co_await lenh(viec);
        ok = xong;
    } catch (...) {
        qCWarning(nhatKyLanserver) << "Music command threw";
        ok = false;
    }
    if (!chinh) co_return;
    luong->gui([ben, id, ok] { ben->traLenh(id, ok); });
}

}  // namespace

Tay::Tay(HopThu& hopChinh, LuongPhucVu& luong, Cua* cua, const WebNha::NguonDuLieu& nguon,
         const WebNha::CauHinh& cauHinh, QJsonValue ten, QJsonValue phienBan)
    : hopChinh_(hopChinh), luong_(luong), so_(luong.dangKy(this)), cua_(cua), nguon_(nguon), cauHinh_(cauHinh),
      ten_(std::move(ten)), phienBan_(std::move(phienBan)) {}

Tay::~Tay() {
    for (const auto& [id, k] : ketNoi_) ::close(k.fd);
}

void Tay::mo(int fd, quint64 id) {
    KetNoi& k = ketNoi_[id];
    k.fd = fd;
    k.theoDoi = doc;
    // Connections mostly end in the order they came, so finished ones are dropped from the front.
    while (!hanChot_.empty() && ketNoi_.count(hanChot_.front().second) == 0) hanChot_.pop_front();
    hanChot_.emplace_back(DongHo::now() + std::chrono::milliseconds(cauHinh_.hanMs), id);
    // A client mostly sends its request as soon as it has connected: it is often here already,
    // and a connection answered now never goes on the ready list.
    docDuoc(id);
    const auto it = ketNoi_.find(id);
    if (it == ketNoi_.end()) return;
    theoDoi(id, it->second, it->second.theoDoi);
    if (!it->second.daTheo) xong(id);
}

void Tay::traLenh(quint64 id, bool ok) {
    const auto it = ketNoi_.find(id);
    if (it == ketNoi_.end() || it->second.buoc != Buoc::ChoLenh) return;
    gui(id, traLoiLenh(ok));
}

void Tay::nhuong(quint64 id) {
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

void Tay::sanSang(std::uint64_t khoa, std::uint32_t suKien) {
    const quint64 id = khoa;
    auto it = ketNoi_.find(id);
    if (it == ketNoi_.end()) return;
    if ((suKien & ghi) && it->second.buoc == Buoc::Gui) {
        guiTiep(id);
        it = ketNoi_.find(id);
        if (it == ketNoi_.end()) return;
    }
    if (suKien & (doc | EPOLLERR)) {
        docDuoc(id);
        it = ketNoi_.find(id);
        if (it == ketNoi_.end()) return;
    }
    // Both directions are shut: no reply can reach the client any more.
    if (suKien & EPOLLHUP) xong(id);
}

Tay::DongHo::time_point Tay::henTiep() const {
    DongHo::time_point som = DongHo::time_point::max();
    if (!hanChot_.empty()) som = hanChot_.front().first;
    if (!hangIm_.empty()) som = std::min(som, hangIm_.front().first);
    return som;
}

void Tay::denHen(DongHo::time_point bayGio) {
    while (!hanChot_.empty() && hanChot_.front().first <= bayGio) {
        const quint64 id = hanChot_.front().second;
        hanChot_.pop_front();
        xong(id);
    }
    while (!hangIm_.empty() && hangIm_.front().first <= bayGio) {
        const quint64 id = hangIm_.front().second;
        const auto it = ketNoi_.find(id);
        if (it == ketNoi_.end()) {
            hangIm_.pop_front();  // not expected: a closed connection leaves the list
            continue;
        }
        boIm(it->second);
        hetIm(id);
    }
}

void Tay::docDuoc(quint64 id) {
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
    if (n == 0) {
        // The client has ended its sending side: nothing more to read.
        k.daHet = true;
        theoDoi(id, k, k.theoDoi & ~doc);
    }
    // Anything after the request is not read.
    if (k.buoc != Buoc::Doc) return;
    if (n == 0 && k.du.isEmpty()) {
        xong(id);
        return;
    }
    nhanDuLieu(id, k, dem, n);
}

void Tay::nhanDuLieu(quint64 id, KetNoi& k, const char* dem, qsizetype n) {
    // While the headers have not ended, the blank line cannot start before the last three
    // bytes already searched.
    const qsizetype timTu = k.choIm ? std::max<qsizetype>(0, k.du.size() - 3) : 0;
    k.du.append(dem, n);
    YeuCau yeuCau;
    const Tach tach = tachYeuCau(k.du, yeuCau, k.daHet, timTu);
    if (tach == Tach::ChoDau) {
        datIm(id, k);
        return;
    }
    boIm(k);
    switch (tach) {
    case Tach::ChoDau:
    case Tach::ChoThan: return;
    case Tach::TuChoi: xong(id); return;
    case Tach::Du:
        k.du.clear();
        phucVu(id, yeuCau);
        return;
    }
}

// (Re)starts the wait for the rest of the headers: a client that says nothing more for a
// moment has sent its whole request. The connection moves to the list's end.
void Tay::datIm(quint64 id, KetNoi& k) {
    const DongHo::time_point den = DongHo::now() + std::chrono::milliseconds(cauHinh_.imMs);
    if (k.choIm) {
        k.viTriIm->first = den;
        hangIm_.splice(hangIm_.end(), hangIm_, k.viTriIm);
        return;
    }
    k.viTriIm = hangIm_.emplace(hangIm_.end(), den, id);
    k.choIm = true;
}

void Tay::boIm(KetNoi& k) {
    if (!k.choIm) return;
    hangIm_.erase(k.viTriIm);
    k.choIm = false;
}

void Tay::hetIm(quint64 id) {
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

void Tay::lenh(quint64 id, const YeuCau& yeuCau) {
    // A browser page on the home network can post here too, but it always says where it
    // comes from; the display never does.
    if (yeuCau.coOrigin || !nguon_.lenh) {
        if (yeuCau.coOrigin)
            qCInfo(nhatKyLanserver) << "Music command refused: the request came from a web page (Origin)";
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
    hopChinh_.gui([chinh = QPointer<HopThu>(&hopChinh_), lenh = nguon_.lenh, viec = nhac.toString(), luong = &luong_,
                   ben = this, id] { chayLenh(lenh, viec, chinh, luong, ben, id); });
}

const QByteArray& Tay::soDo() {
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

void Tay::gui(quint64 id, const QByteArray& traLoi) {
    const auto it = ketNoi_.find(id);
    if (it == ketNoi_.end()) return;
    it->second.buoc = Buoc::Gui;
    it->second.traLoi = traLoi;
    guiTiep(id);
}

void Tay::guiTiep(quint64 id) {
    const auto it = ketNoi_.find(id);
    if (it == ketNoi_.end()) return;
    KetNoi& k = it->second;
    while (k.daGui < k.traLoi.size()) {
        const ssize_t n = ::send(k.fd, k.traLoi.constData() + k.daGui, size_t(k.traLoi.size() - k.daGui), MSG_NOSIGNAL);
        if (n >= 0) {
            k.daGui += n;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Until there is room again only that is watched: what the client sends meanwhile
            // is read, and dropped, before the close.
            theoDoi(id, k, ghi);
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

void Tay::theoDoi(quint64 id, KetNoi& k, std::uint32_t suKien) {
    if (k.daTheo && k.theoDoi == suKien) return;
    k.theoDoi = suKien;
    if (k.daTheo) {
        luong_.doi(k.fd, suKien, so_, id);
    } else if (luong_.theo(k.fd, suKien, so_, id)) {
        k.daTheo = true;
    }
}

void Tay::xong(quint64 id) {
    const auto it = ketNoi_.find(id);
    if (it == ketNoi_.end()) return;
    const int fd = it->second.fd;
    boIm(it->second);
    ketNoi_.erase(it);
    // The place is given back before the client can see the close.
    cua_->motDong(id);
    // Closing also takes it off the ready list.
    ::close(fd);
}
