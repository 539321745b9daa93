#pragma once
// The threads of the program's network calls: each call runs on one of its own, so no call waits
// for another; the threads that ended are joined as new ones start, and at quit every call still
// running is ended and its thread joined. Holds what the calls share for the process: where host
// names and the system's proxies are looked up, and one cookie store, in memory only.
#include "core/GoiMang.h"
#include "platform/NameResolver.h"
#include "platform/SystemProxy.h"

#include <QFuture>

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace GoiMang {

// What the caller's thread, the call's thread and the quit share: any of them may end the call.
struct DungGoi {
    std::atomic<bool> huy{false};
    std::atomic<bool> xong{false};
    std::mutex khoa;
    // What the call waits on now, woken when the call is ended.
    CURLM* multi = nullptr;
    std::shared_ptr<NameResolver::Lookup> tra;
    std::shared_ptr<SystemProxy::Lookup> traProxy;

    void goi();
};

class LuongGoi {
public:
    static LuongGoi& ca();

    // Runs `viec` on a thread of its own; `dung` ends it. After `dungHet` nothing runs: the call
    // ends at once, cancelled.
    QFuture<KetQua> chay(std::shared_ptr<DungGoi> dung, std::function<KetQua()> viec);
    // Ends every call and joins its thread; later calls end at once. False when a lookup of the
    // system's proxy is still being answered, left on its own thread (see `GoiMang::dungHet`).
    bool dungHet();

    void datTraTen(std::shared_ptr<NameResolver> traTen);
    std::shared_ptr<NameResolver> traTen();
    void datTraProxy(std::shared_ptr<SystemProxy> traProxy);
    std::shared_ptr<SystemProxy> traProxy();
    // What every call's curl handles share: the cookies, each sent back only where curl's rules
    // allow (the host that set it, or the domain it names).
    CURLSH* chung() const { return chung_; }

    LuongGoi(const LuongGoi&) = delete;
    LuongGoi& operator=(const LuongGoi&) = delete;
    // Never destroyed, so a call made while the program's statics go finds it; by then `dungHet`
    // has joined every thread and no call starts one.
    ~LuongGoi() = delete;

private:
    LuongGoi();
    void don();
    static void khoa(CURL*, curl_lock_data du, curl_lock_access, void* luong);
    static void mo(CURL*, curl_lock_data du, void* luong);

    struct Luong {
        std::shared_ptr<DungGoi> dung;
        std::thread luong;
    };
    std::mutex khoa_;
    std::list<Luong> ds_;
    bool het_ = false;
    std::shared_ptr<NameResolver> traTen_;
    std::shared_ptr<SystemProxy> traProxy_;
    CURLSH* chung_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> khoaChung_;
};

}  // namespace GoiMang
