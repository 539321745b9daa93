#pragma once
// Serves the connections its thread's door accepts, on that thread: reads each request, answers,
// closes. The sockets are driven directly: a client that ends its sending side right after its
// request must still get the answer. A byte on a slow connection costs a read and a look at the
// new bytes: the quiet time is a list ordered by each connection's last byte, moved in place.
#include "lanserver/HopThu.h"
#include "lanserver/LuongPhucVu.h"
#include "lanserver/WebNha.h"
#include "lanserver/YeuCau.h"

#include <QByteArray>
#include <QJsonValue>

#include <deque>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

class Cua;

class Tay : public LuongPhucVu::XuLy {
public:
    using DongHo = LuongPhucVu::DongHo;

    // Built on its thread `luong`; `hopChinh` is the mailbox of the thread that built the WebNha.
    Tay(HopThu& hopChinh, LuongPhucVu& luong, Cua* cua, const WebNha::NguonDuLieu& nguon,
        const WebNha::CauHinh& cauHinh, QJsonValue ten, QJsonValue phienBan);
    ~Tay() override;
    Tay(const Tay&) = delete;
    Tay& operator=(const Tay&) = delete;

    // Takes an accepted, non-blocking socket; `id` is the number its place was given.
    void mo(int fd, quint64 id);
    // The music command of connection `id` has ended.
    void traLenh(quint64 id, bool ok);
    // Makes room for a newer connection: drops this one unless its whole request has come.
    // What it has sent and not been read yet is read first, so a request that arrived a moment
    // ago is answered, not dropped.
    void nhuong(quint64 id);

    void sanSang(std::uint64_t khoa, std::uint32_t suKien) override;
    DongHo::time_point henTiep() const override;
    void denHen(DongHo::time_point bayGio) override;

private:
    enum class Buoc { Doc, ChoLenh, Gui };
    using HangIm = std::list<std::pair<DongHo::time_point, quint64>>;
    struct KetNoi {
        int fd = -1;
        std::uint32_t theoDoi = 0;  // what the ready list watches for it
        bool daTheo = false;        // it is on the ready list
        Buoc buoc = Buoc::Doc;
        bool daHet = false;  // the client has ended its sending side
        bool choIm = false;  // in hangIm_, waiting for the quiet time
        HangIm::iterator viTriIm;
        QByteArray du;
        QByteArray traLoi;
        qsizetype daGui = 0;
    };

    void docDuoc(quint64 id);
    void nhanDuLieu(quint64 id, KetNoi& k, const char* dem, qsizetype n);
    void datIm(quint64 id, KetNoi& k);
    void boIm(KetNoi& k);
    void hetIm(quint64 id);
    void phucVu(quint64 id, const YeuCau& yeuCau);
    void lenh(quint64 id, const YeuCau& yeuCau);
    const QByteArray& soDo();
    void gui(quint64 id, const QByteArray& traLoi);
    void guiTiep(quint64 id);
    void theoDoi(quint64 id, KetNoi& k, std::uint32_t suKien);
    // Closes a connection and forgets it, with or without a reply.
    void xong(quint64 id);

    HopThu& hopChinh_;  // the thread the WebNha lives in
    LuongPhucVu& luong_;
    const int so_;  // this handler's number on its thread
    Cua* cua_;
    const WebNha::NguonDuLieu& nguon_;
    const WebNha::CauHinh& cauHinh_;
    const QJsonValue ten_;
    const QJsonValue phienBan_;

    std::unordered_map<quint64, KetNoi> ketNoi_;
    // Every connection gets the same time, so the deadlines come in the order they were set.
    std::deque<std::pair<DongHo::time_point, quint64>> hanChot_;
    // Connections waiting for the rest of their headers, by the time their quiet time ends.
    HangIm hangIm_;

    struct DaGui {
        std::shared_ptr<const SoDo> soDo;
        std::shared_ptr<const QJsonObject> game;
        std::shared_ptr<const QJsonObject> nhac;
        QByteArray traLoi;
    } daGui_;
};
