/*
 * Keeps the handler given to start and calls it straight from send until stop drops it; events
 * sent while there is none are ignored.
 */
#pragma once
// A key watch the test feeds by hand.
#include "platform/KeyWatch.h"

class FakeKeyWatch : public KeyWatch {
public:
    int starts = 0;
    int stops = 0;
    bool refuse = false;

    bool start(std::function<void(const KeyEvent&)> h) override {
        ++starts;
        // A refused start is still counted, and leaves an earlier handler in place.
        if (refuse) return false;
        handler_ = std::move(h);
        return true;
    }
    void stop() override {
        ++stops;
        handler_ = nullptr;
    }
    bool running() const override { return bool(handler_); }
    void send(const KeyEvent& e) {
        if (handler_) handler_(e);
    }

private:
    std::function<void(const KeyEvent&)> handler_;
};
