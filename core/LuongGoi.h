#pragma once
// The threads of the program's network calls: each call runs on one of its own, so no call waits
// for another; the threads that ended are joined as new ones start.
#include "core/GoiMang.h"

#include <QFuture>

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace GoiMang {

// What the caller's thread and the call's thread share: the caller may end the call.
struct DungGoi {
    std::atomic<bool> huy{false};
    std::atomic<bool> xong{false};
    std::mutex khoa;
    CURLM* multi = nullptr;

    void goi();
};

class LuongGoi {
public:
    static LuongGoi& ca();

    // Runs `viec` on a thread of its own; `dung` ends it.
    QFuture<KetQua> chay(std::shared_ptr<DungGoi> dung, std::function<KetQua()> viec);

    LuongGoi(const LuongGoi&) = delete;
    LuongGoi& operator=(const LuongGoi&) = delete;
    // Never destroyed: a call still running at exit is neither joined, which would hold the exit
    // up, nor woken to end and log while the application and the program's statics go.
    ~LuongGoi() = delete;

private:
    LuongGoi();
    void don();

    struct Luong {
        std::shared_ptr<DungGoi> dung;
        std::thread luong;
    };
    std::mutex khoa_;
    std::list<Luong> ds_;
};

}  // namespace GoiMang
