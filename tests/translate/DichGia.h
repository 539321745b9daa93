#pragma once
// Quick translate built over doubles: keys, accessibility, posted keys, clipboard, front window,
// a clock the test sets and pauses that return at once (recording how long they would be).
#include "support/FakeAccessibility.h"
#include "support/FakeFrontWindow.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeKeyWatch.h"
#include "support/FakePasteboard.h"
#include "translate/DichMay.h"
#include "translate/DichNhanh.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <functional>
#include <memory>

struct DichGia {
    std::shared_ptr<FakeKeyWatch> phim = std::make_shared<FakeKeyWatch>();
    std::shared_ptr<FakeAccessibility> truyCap = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeKeyPoster> phimGia = std::make_shared<FakeKeyPoster>();
    std::shared_ptr<FakePasteboard> banTam = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeFrontWindow> cuaSo = std::make_shared<FakeFrontWindow>();
    qint64 bayGio = 100000;
    QList<int> daCho;
    // Runs inside each pause, before it ends.
    std::function<void(int ms)> khiCho;

    static QCoro::Task<void> cho(DichGia* g, int ms) {
        g->daCho.append(ms);
        if (g->khiCho) g->khiCho(ms);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }

    DichNhanh::MoiTruong moiTruong() {
        DichNhanh::MoiTruong mt;
        mt.phim = phim;
        mt.truyCap = truyCap;
        mt.phimGia = phimGia;
        mt.banTam = banTam;
        mt.cuaSoTruoc = cuaSo;
        mt.dongHoMs = [this] { return bayGio; };
        mt.cho = [this](int ms) { return cho(this, ms); };
        return mt;
    }

    std::unique_ptr<DichNhanh> tao(bool bat = true, const QString& dichSang = QString()) {
        return std::make_unique<DichNhanh>(bat, dichSang, moiTruong());
    }
};
