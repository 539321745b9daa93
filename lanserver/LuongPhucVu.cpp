/*
 * Runs one thread's loop: it sleeps on the ready list until a descriptor, a wake-up or the
 * earliest deadline, passes ready descriptors to their handlers, then calls the handlers whose
 * deadline has come. Other threads reach it through a locked queue, where daGoi_ keeps a whole
 * batch to one wake-up. The handler list and ket_ are used on the thread itself, so they need no
 * lock.
 */
#include "lanserver/LuongPhucVu.h"

#include <algorithm>
#include <condition_variable>

LuongPhucVu::LuongPhucVu(const std::function<void(LuongPhucVu&)>& dung) {
    std::mutex khoa;
    std::condition_variable xong;
    bool san = false;
    chay_ = std::thread([&] {
        dung(*this);
        {
            // Notified under the lock: the waiter's locals must outlive the call.
            const std::lock_guard k(khoa);
            san = true;
            xong.notify_all();
        }
        chay();
    });
    std::unique_lock k(khoa);
    xong.wait(k, [&] { return san; });
}

void LuongPhucVu::gui(std::function<void()> viec) {
    {
        const std::lock_guard khoa(khoa_);
        viec_.push_back(std::move(viec));
        if (daGoi_) return;
        daGoi_ = true;
    }
    tap_.wake();
}

void LuongPhucVu::cho(const std::function<void()>& viec) {
    std::mutex khoa;
    std::condition_variable xong;
    bool daXong = false;
    gui([&] {
        viec();
        const std::lock_guard k(khoa);
        daXong = true;
        xong.notify_all();
    });
    std::unique_lock k(khoa);
    xong.wait(k, [&] { return daXong; });
}

void LuongPhucVu::ket(std::function<void()> don) {
    gui([this, don = std::move(don)] {
        don();
        ket_ = true;
    });
    chay_.join();
}

int LuongPhucVu::dangKy(XuLy* xuLy) {
    xuLy_.push_back(xuLy);
    return int(xuLy_.size() - 1);
}

bool LuongPhucVu::theo(int fd, std::uint32_t suKien, int xuLy, std::uint64_t khoa) {
    // The handler's number takes the top 8 bits: handler 2 with key 5 gives 2 << 56 | 5, which
    // chay() splits again. A key above toiDaKhoa would spill into that number.
    return tap_.add(fd, suKien, std::uint64_t(xuLy) << 56 | khoa);
}

bool LuongPhucVu::doi(int fd, std::uint32_t suKien, int xuLy, std::uint64_t khoa) {
    return tap_.modify(fd, suKien, std::uint64_t(xuLy) << 56 | khoa);
}

void LuongPhucVu::bo(int fd) {
    tap_.remove(fd);
}

void LuongPhucVu::lamViecGui() {
    std::deque<std::function<void()>> viec;
    {
        const std::lock_guard khoa(khoa_);
        viec.swap(viec_);
        daGoi_ = false;
    }
    // Run with the lock released, so work may call gui() itself; that lands in the next batch.
    for (const std::function<void()>& v : viec) v();
}

// Milliseconds until the earliest deadline, rounded up so the wake finds it due; -1 for none.
int LuongPhucVu::choToiDa() const {
    DongHo::time_point som = DongHo::time_point::max();
    for (const XuLy* x : xuLy_) som = std::min(som, x->henTiep());
    if (som == DongHo::time_point::max()) return -1;
    // With 0.3 ms left this gives 1, an overdue deadline gives 0, and longer waits are cut to
    // 60000, after which the loop computes again.
    const auto con = std::chrono::ceil<std::chrono::milliseconds>(som - DongHo::now()).count();
    return int(std::clamp<long long>(con, 0, 60000));
}

void LuongPhucVu::chay() {
    if (!tap_.valid()) {
        // Without a ready list (the system had no descriptor to spare) only handed-over work runs.
        while (!ket_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            lamViecGui();
        }
        return;
    }
    while (!ket_) {
        const int n = tap_.wait(choToiDa());
        for (int i = 0; i < n; ++i) {
            const EpollSet::Ready r = tap_.at(i);
            if (r.key == EpollSet::wakeKey) {
                lamViecGui();
                // The last work may have destroyed the handlers, so the remaining ready entries
                // and the deadlines must not be touched.
                if (ket_) return;
                continue;
            }
            xuLy_[std::size_t(r.key >> 56)]->sanSang(r.key & toiDaKhoa, r.events);
        }
        const DongHo::time_point bayGio = DongHo::now();
        for (XuLy* x : xuLy_)
            if (x->henTiep() <= bayGio) x->denHen(bayGio);
    }
}
