#pragma once
// Work handed to the thread of a Qt object (the one that built the server, where the music
// commands run): queued under a lock, and the object woken by a plain event. The lock, not the
// event queue, is what orders the work after its hand-over.
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class HopThu : public QObject {
public:
    // Any thread.
    void gui(std::function<void()> viec);

protected:
    bool event(QEvent* e) override;

private:
    std::mutex khoa_;
    std::deque<std::function<void()>> viec_;
    bool daGoi_ = false;
};
