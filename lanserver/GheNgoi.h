#pragma once
// What the serving threads share about places: how many connections hold one (never more than
// the cap), the connections accepted while every place was taken, and, for each hand, the
// connections it serves whose request has not come whole, oldest first. An ordinary connection
// takes a place and gives it back with no lock, and touches only its own hand's list; the
// waiting room's lock is taken only while the house is full.
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class GheNgoi {
public:
    // How many connections hold a place, and how many accepted ones may wait for one.
    struct SucChua {
        int ghe;
        int phong;
        bool operator==(const SucChua&) const = default;
    };
    // Descriptors kept for the rest of the program (its threads, their wake-ups, the session
    // bus, the display, file watches, sensors, requests to the service, child processes).
    static constexpr long giuChuongTrinh = 48;
    // Each serving thread's own: its ready list, its wake-up, its copy of the listener and the
    // connection it is accepting.
    static constexpr long moiLuong = 4;
    // What a process allowed `gioiHan` open files (0 or less: no limit known) can hold with
    // `soLuong` serving threads: what is left after the rest of the program and the threads'
    // own, shared as 512 to 128 (the room a few at least), never above `toiDa` and never below
    // one of each.
    static SucChua theoGioiHan(long gioiHan, int soLuong, SucChua toiDa);

    GheNgoi(int toiDa, size_t soTay);

    // Takes a place if one is free.
    bool vao();
    // Gives a place back; true when the house was full, so a waiting connection may come in.
    bool ra();
    // Numbers in the order places are given: a smaller number has waited longer.
    quint64 soMoi() { return soKetNoi_.fetch_add(1, std::memory_order_relaxed) + 1; }

    // Hand `tay` has been given connection `id`; its request has not come whole yet. Called on
    // that hand's thread, with numbers that only grow.
    void batDoc(size_t tay, quint64 id);
    // Its request has come whole, or it has closed.
    void xongDoc(size_t tay, quint64 id);
    // The connection that has waited longest for its request, taken off its hand's list:
    // (number, hand).
    std::optional<std::pair<quint64, size_t>> layCuNhat();

    // Whether anyone is in the waiting room; a hint read without the lock, so a newcomer
    // queues behind those waiting instead of taking a place that has just come free.
    bool coNguoiCho() const { return soCho_.load(std::memory_order_relaxed) > 0; }

    // A connection is making room because the process had no descriptor left to accept with:
    // until it has gone, other doors that run short pause rather than ask another to go.
    std::atomic<bool> nhuongMoTa{false};

    // The waiting room: touched only under `khoa`; `capNhat()` after changing `cho`.
    struct PhongCho {
        std::mutex khoa;
        std::deque<int> cho;  // accepted, not yet given a place, oldest first
        size_t noNhuong = 0;  // waiting connections for which no drop has been asked yet
        bool daDong = false;  // the server is stopping: nothing more gets a place
    } phong;
    void capNhat() { soCho_.store(phong.cho.size(), std::memory_order_relaxed); }

private:
    struct alignas(64) DangDoc {
        std::mutex khoa;
        std::deque<quint64> id;  // ascending
    };

    const int toiDa_;
    alignas(64) std::atomic<int> dangMo_{0};
    alignas(64) std::atomic<quint64> soKetNoi_{0};
    std::atomic<size_t> soCho_{0};
    std::vector<std::unique_ptr<DangDoc>> dangDoc_;
};
