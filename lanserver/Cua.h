#pragma once
// The listener, on the first serving thread: accepts connections, keeps the cap and deals
// them out to the hands in turn. It accepts at once even when every place is taken: the
// connection that has waited longest without sending its whole request then makes room, so
// clients that trickle their requests or send nothing cannot keep the display out. It never
// stops accepting on its own: the kernel's queue, once full, makes new clients wait seconds
// before they try again. Peers outside the home network are closed as they are accepted.
#include "lanserver/LuongPhucVu.h"
#include "lanserver/WebNha.h"

#include <QString>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class Tay;

// What the threads share: the error text and port, read from the WebNha's thread.
struct TrangThaiChung {
    mutable std::mutex khoa;
    std::optional<QString> loi;
    quint16 cong = 0;
};

class Cua : public LuongPhucVu::XuLy {
public:
    using DongHo = LuongPhucVu::DongHo;
    struct TayLuong {
        Tay* tay;
        LuongPhucVu* luong;
    };

    // Connections the kernel holds for the listener before they are accepted; the system may
    // cap it lower.
    static constexpr int hangDoiNghe = 1024;
    // Accepted connections waiting for a place. Beyond this, the oldest waiting one that has
    // sent nothing is closed at once (else the oldest), so a flood holds few descriptors.
    static constexpr size_t toiDaCho = 128;
    // After the process ran out of descriptors, accepting starts again this much later.
    static constexpr auto nghiHetMoTa = std::chrono::milliseconds(100);
    // Connections accepted in one go before the thread looks at its other work.
    static constexpr int nhanMotLuot = 64;

    // Built on its thread `luong`.
    Cua(LuongPhucVu& luong, const WebNha::CauHinh& cauHinh, std::shared_ptr<TrangThaiChung> chung);
    ~Cua() override;
    Cua(const Cua&) = delete;
    Cua& operator=(const Cua&) = delete;

    void datTay(std::vector<TayLuong> tay) { tay_ = std::move(tay); }

    void bat();
    void thuLai();
    // Stops for good: no listener, nothing more handed out.
    void dung();

    // The whole request of a connection has come: it no longer gives way to newer ones.
    // Called on the hand's thread.
    void daDu(quint64 id);
    // A hand has closed a connection; called on that hand's thread.
    void motDong(quint64 id);

    void sanSang(std::uint64_t khoa, std::uint32_t suKien) override;
    DongHo::time_point henTiep() const override { return nghiDen_; }
    void denHen(DongHo::time_point bayGio) override;

private:
    void datLoi(const QString& moTa);
    void dongNghe();
    void nhan(size_t moi);
    void boCho();
    void nhuongCho();
    void giao(int fd);
    void phat();
    void tiep();

    LuongPhucVu& luong_;
    const int so_;
    const WebNha::CauHinh& cauHinh_;
    std::shared_ptr<TrangThaiChung> chung_;
    std::vector<TayLuong> tay_;
    size_t luot_ = 0;
    quint64 soKetNoi_ = 0;
    int nghe_ = -1;                                           // the listening socket
    DongHo::time_point nghiDen_ = DongHo::time_point::max();  // accepting paused until then
    std::deque<int> cho_;                                     // accepted, not yet handed out
    // Handed out in this round, not yet sent to their hands' threads: (socket, number) per hand.
    std::vector<std::vector<std::pair<int, quint64>>> phat_;
    std::atomic<int> dangMo_{0};
    // Connections handed out whose request has not come whole, by age, with their hand.
    std::mutex khoaDoc_;
    std::map<quint64, size_t> dangDoc_;
    size_t noNhuong_ = 0;  // waiting connections for which no drop has been asked yet
    bool daDung_ = false;
};
