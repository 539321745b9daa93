/*
 * Runs each network call on its own thread and keeps a list that pairs the thread with the object
 * able to end it. `chay` adds a call and returns its future, `don` joins the threads that have
 * marked themselves done, and `dungHet` closes the list, then ends and joins the rest. One mutex
 * guards the list, the closed flag and the two lookups; the curl share has locks of its own.
 */
#include "core/LuongGoi.h"

#include <QPromise>

#include <malloc.h>

namespace GoiMang {

void DungGoi::goi() {
    // Set before the wake-ups, so a woken call that looks at the flag finds it up.
    huy = true;
    const std::lock_guard k(khoa);
    if (multi) curl_multi_wakeup(multi);
    if (tra) tra->wake();
    if (traProxy) traProxy->wake();
}

LuongGoi& LuongGoi::ca() {
    static LuongGoi* const l = new LuongGoi;
    return *l;
}

LuongGoi::LuongGoi() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    chung_ = curl_share_init();
    curl_share_setopt(chung_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(chung_, CURLSHOPT_LOCKFUNC, &LuongGoi::khoa);
    curl_share_setopt(chung_, CURLSHOPT_UNLOCKFUNC, &LuongGoi::mo);
    curl_share_setopt(chung_, CURLSHOPT_USERDATA, this);
}

void LuongGoi::khoa(CURL*, curl_lock_data du, curl_lock_access, void* luong) {
    static_cast<LuongGoi*>(luong)->khoaChung_.at(size_t(du)).lock();
}

void LuongGoi::mo(CURL*, curl_lock_data du, void* luong) {
    static_cast<LuongGoi*>(luong)->khoaChung_.at(size_t(du)).unlock();
}

QFuture<KetQua> LuongGoi::chay(std::shared_ptr<DungGoi> dung, std::function<KetQua()> viec) {
    QPromise<KetQua> hua;
    QFuture<KetQua> f = hua.future();
    hua.start();
    // Held until the thread is on the list, so `dungHet` either finds this call there or has
    // already set `het_`, and then no thread starts.
    const std::lock_guard k(khoa_);
    if (het_) {
        dung->huy = true;
        KetQua kq;
        kq.loi = KetQua::Loi::mang;
        kq.maLoi = QNetworkReply::OperationCanceledError;
        kq.moTa = QStringLiteral("Operation canceled");
        hua.addResult(kq);
        hua.finish();
        return f;
    }
    don();
    ds_.push_back({dung, std::thread([dung, viec = std::move(viec), hua = std::move(hua)]() mutable {
                       hua.addResult(viec());
                       hua.finish();
                       dung->xong = true;
                       // What the call freed (curl's and the TLS library's buffers, the reply)
                       // would otherwise stay in this thread's heap while the program rests.
                       malloc_trim(0);
                   })});
    return f;
}

bool LuongGoi::dungHet() {
    std::list<Luong> ds;
    std::shared_ptr<SystemProxy> traProxy;
    {
        const std::lock_guard k(khoa_);
        het_ = true;
        // Taken out under the lock but joined outside it: a call still running may ask for
        // `traTen` or `traProxy`, which need the same lock, and the join would then wait for ever.
        ds.swap(ds_);
        traProxy = traProxy_;
    }
    // Every call is told to end before the first join, so they wind down side by side.
    for (Luong& l : ds) l.dung->goi();
    for (Luong& l : ds) l.luong.join();
    return !traProxy || !traProxy->busy();
}

void LuongGoi::datTraTen(std::shared_ptr<NameResolver> traTen) {
    const std::lock_guard k(khoa_);
    traTen_ = std::move(traTen);
}

std::shared_ptr<NameResolver> LuongGoi::traTen() {
    const std::lock_guard k(khoa_);
    return traTen_;
}

void LuongGoi::datTraProxy(std::shared_ptr<SystemProxy> traProxy) {
    const std::lock_guard k(khoa_);
    traProxy_ = std::move(traProxy);
}

std::shared_ptr<SystemProxy> LuongGoi::traProxy() {
    const std::lock_guard k(khoa_);
    return traProxy_;
}

void LuongGoi::don() {
    for (auto it = ds_.begin(); it != ds_.end();) {
        if (!it->dung->xong) {
            ++it;
            continue;
        }
        // Joined before the erase, since destroying a joinable std::thread ends the program.
        it->luong.join();
        it = ds_.erase(it);
    }
}

}  // namespace GoiMang
