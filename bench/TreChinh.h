#pragma once
// How late a 10 ms timer on the main thread fires while the event loop runs whatever is measured:
// the longest block of the main thread and how many blocks passed 50 ms.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

class TreChinh {
public:
    // `moiNhip` runs at every firing, on the main thread, given the firing's number from 1.
    explicit TreChinh(std::function<void(int)> moiNhip = {}) : moiNhip_(std::move(moiNhip)) {
        dongHo_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&dongHo_, &QTimer::timeout, [this] {
            const double tre = double(nhip_.nsecsElapsed()) / 1e6 - 10.0;
            nhip_.start();
            treMax_ = std::max(treMax_, tre);
            if (tre > 50) ++khoi50_;
            ++soNhip_;
            if (moiNhip_) moiNhip_(soNhip_);
        });
    }

    void batDau() {
        nhip_.start();
        dongHo_.start(10);
    }
    void dung() { dongHo_.stop(); }

    double treMaxMs() const { return treMax_; }
    int khoi50ms() const { return khoi50_; }

private:
    std::function<void(int)> moiNhip_;
    QTimer dongHo_;
    QElapsedTimer nhip_;
    double treMax_ = 0;
    int khoi50_ = 0;
    int soNhip_ = 0;
};
