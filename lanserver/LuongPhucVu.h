#pragma once
// A thread that serves connections: it sleeps on the kernel's ready list of its own descriptors,
// so a connection that sends nothing costs it nothing; it runs work handed over from other
// threads; and it calls its handlers back once their deadlines have passed (checked once per
// wake, so a busy thread pays nothing per timer). What lives there is built and destroyed there.
#include "platform/EpollSet.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LuongPhucVu {
public:
    using DongHo = std::chrono::steady_clock;

    // Something on the thread that watches descriptors or keeps deadlines.
    class XuLy {
    public:
        virtual ~XuLy() = default;
        // A descriptor it watches under `khoa` is ready (EPOLLIN, EPOLLOUT, EPOLLERR, EPOLLHUP).
        virtual void sanSang(std::uint64_t khoa, std::uint32_t suKien) = 0;
        // Its earliest deadline; time_point::max() for none. May be early (denHen then finds
        // nothing due), never late.
        virtual DongHo::time_point henTiep() const = 0;
        virtual void denHen(DongHo::time_point bayGio) = 0;
    };

    // Keys up to this value; the handler's number goes in the bits above.
    static constexpr std::uint64_t toiDaKhoa = (std::uint64_t(1) << 56) - 1;

    // Starts the thread and waits until `dung` has built its objects there.
    explicit LuongPhucVu(const std::function<void(LuongPhucVu&)>& dung);
    // The thread must have been ended with ket().
    ~LuongPhucVu() = default;
    LuongPhucVu(const LuongPhucVu&) = delete;
    LuongPhucVu& operator=(const LuongPhucVu&) = delete;

    // Any thread: runs `viec` there soon.
    void gui(std::function<void()> viec);
    // Runs `viec` there and waits for it. Never call from the thread itself.
    void cho(const std::function<void()>& viec);
    // Runs `don` there, ends the loop and waits for the thread to end.
    void ket(std::function<void()> don);

    // On the thread only. A handler is registered once and stays for the thread's life.
    int dangKy(XuLy* xuLy);
    bool theo(int fd, std::uint32_t suKien, int xuLy, std::uint64_t khoa);
    bool doi(int fd, std::uint32_t suKien, int xuLy, std::uint64_t khoa);
    void bo(int fd);

private:
    void chay();
    void lamViecGui();
    int choToiDa() const;

    EpollSet tap_;
    std::vector<XuLy*> xuLy_;
    std::mutex khoa_;
    std::deque<std::function<void()>> viec_;
    bool daGoi_ = false;
    bool ket_ = false;  // the loop's own; set by the last work
    std::thread chay_;
};
