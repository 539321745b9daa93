/*
 * Collects work from other threads and runs it in batches on this object's thread, with daGoi_
 * letting one posted event stand for everything queued until it is handled.
 */
#include "lanserver/HopThu.h"

#include <QCoreApplication>
#include <QEvent>

void HopThu::gui(std::function<void()> viec) {
    QEvent* danhThuc = nullptr;
    {
        const std::lock_guard khoa(khoa_);
        viec_.push_back(std::move(viec));
        if (daGoi_) return;
        daGoi_ = true;
        danhThuc = new QEvent(QEvent::User);
    }
    QCoreApplication::postEvent(this, danhThuc);
}

bool HopThu::event(QEvent* e) {
    // Taking the lock first also orders the wake-up event itself after its making.
    std::unique_lock khoa(khoa_);
    if (e->type() != QEvent::User) {
        khoa.unlock();
        return QObject::event(e);
    }
    std::deque<std::function<void()>> viec;
    viec.swap(viec_);
    // Cleared before the batch runs, so work queued meanwhile posts its own event.
    daGoi_ = false;
    khoa.unlock();
    for (const std::function<void()>& v : viec) v();
    return true;
}
