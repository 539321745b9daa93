#pragma once
// The door of one serving thread: every serving thread accepts from the one listening socket
// (the kernel wakes one idle thread per new connection) and serves what it accepts itself, so
// no connection crosses threads. It accepts at once even when every place is taken: the
// connection that has waited longest without sending its whole request, on whichever thread,
// then makes room, so clients that trickle their requests or send nothing cannot keep the
// display out. It never stops accepting on its own: the kernel's queue, once full, makes new
// clients wait seconds before they try again. When the process has no descriptor left to accept
// with, that same connection makes room. Peers outside the home network are closed as they are
// accepted.
#include "lanserver/GheNgoi.h"
#include "lanserver/LuongPhucVu.h"
#include "lanserver/WebNha.h"

#include <QString>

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
    // After the process ran out of descriptors and no connection could make room, accepting
    // starts again this much later.
    static constexpr auto nghiHetMoTa = std::chrono::milliseconds(100);
    // Connections accepted in one go before the thread looks at its other work.
    static constexpr int nhanMotLuot = 64;

    // Built on its thread `luong`, the door of hand number `chiSo`.
    Cua(LuongPhucVu& luong, size_t chiSo, const WebNha::CauHinh& cauHinh, std::shared_ptr<TrangThaiChung> chung,
        std::shared_ptr<GheNgoi> ngoi);
    ~Cua() override;
    Cua(const Cua&) = delete;
    Cua& operator=(const Cua&) = delete;

    // Every hand, in order; this door's own is number `chiSo`.
    void datTay(std::vector<TayLuong> tay) { tay_ = std::move(tay); }

    // Opens the listening socket and watches it; returns it, or -1 (the error is kept).
    int moNghe();
    // Watches `fd`, a copy of the listening socket another door opened, and owns it.
    void nghe(int fd);
    // Whether it listens with no error kept; when not, forgets the error for a new start.
    bool conNghe();
    void dongNghe();
    // Stops for good: no listener, nothing more given a place.
    void dung();

    // The whole request of a connection has come: it no longer gives way to newer ones.
    void daDu(quint64 id);
    // The hand has closed a connection.
    void motDong(quint64 id);

    void sanSang(std::uint64_t khoa, std::uint32_t suKien) override;
    DongHo::time_point henTiep() const override { return nghiDen_; }
    void denHen(DongHo::time_point bayGio) override;

private:
    bool theoNghe();
    void boTheo();
    void datLoi(const QString& moTa);
    void nhan(int fd);
    bool nhuongMoTa();
    void theoLai();
    void boCho();
    void vaoTu(size_t soMoi, std::vector<std::pair<quint64, size_t>>& nhuong);
    void giao(int fd);
    void tiep();
    void xinNhuong(const std::vector<std::pair<quint64, size_t>>& nhuong);

    LuongPhucVu& luong_;
    const int so_;
    const size_t chiSo_;
    const WebNha::CauHinh& cauHinh_;
    std::shared_ptr<TrangThaiChung> chung_;
    std::shared_ptr<GheNgoi> ngoi_;
    std::vector<TayLuong> tay_;
    int nghe_ = -1;                                           // this door's listening socket
    bool dangTheo_ = false;                                   // and it is on the ready list
    DongHo::time_point nghiDen_ = DongHo::time_point::max();  // accepting paused until then
};
