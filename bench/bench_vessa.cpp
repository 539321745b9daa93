// The assistant panel with a long answer, as the main thread pays for it: the answer arriving from
// the service (the tests' fake, on its own thread on 127.0.0.1) through the account model into the
// panel, laid out and drawn; then the list scrolled through, a step at a time, each step drawn.
// Answers: 0 four megabytes of words, 1 four megabytes without a space, 2 a megabyte of letters
// each under 39 accents. Counters: the main thread's longest block while the answer arrives
// (`treMaxMs`, a 10 ms timer's lateness) and a scroll step's longest and mean time.
#include "ChayBench.h"
#include "TreChinh.h"
#include "assistant/VessaModel.h"
#include "assistant/VessaView.h"
#include "core/Luat.h"
#include "service/BiMat.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "support/FakeMachineIdentity.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeSecretStore.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeVelmora.h"
#include "support/SyncWait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using testsupport::FakeVelmora;

// The reply's cap less room for the JSON around the answer.
constexpr qsizetype bonMB = 4 * 1024 * 1024 - 1024;

QString dap(int loai) {
    if (loai == 0) {
        const QString cau = QStringLiteral("The GPU runs hot under load; check the fans, the dust and the airflow. ");
        QString s = cau.repeated(bonMB / cau.size() + 1);
        s.truncate(bonMB);
        return s;
    }
    if (loai == 1) return QString(bonMB, QLatin1Char('x'));
    return (QStringLiteral("a") + QString(39, QChar(0x0301))).repeated((1 << 20) / 40);
}

// The fake service on a thread of its own, so that serving the reply costs the main thread nothing.
class DichVu {
public:
    DichVu() {
        luong_.start();
        ngu_.moveToThread(&luong_);
        chay([this] { fake_ = std::make_unique<FakeVelmora>(); });
        fake_->useAsService();
    }
    ~DichVu() {
        chay([this] { fake_.reset(); });
        luong_.quit();
        luong_.wait();
    }
    void traLoi(const QString& dap) {
        const FakeVelmora::Reply r = FakeVelmora::Reply::json(200, {{"dap", dap}});
        chay([this, r] { fake_->reply("POST", QStringLiteral("/api/thiet-bi/hoi-vessa"), r); });
    }

private:
    template <typename F> void chay(F f) { QMetaObject::invokeMethod(&ngu_, f, Qt::BlockingQueuedConnection); }
    QThread luong_;
    QObject ngu_;
    std::unique_ptr<FakeVelmora> fake_;
};

// Lets the timer fire twice more, so that it has seen what the last events cost.
void quaHaiNhip(const int& nhip) {
    const int den = nhip + 2;
    testsupport::spinUntil([&] { return nhip >= den; });
}

void BM_VessaDapDai(benchmark::State& st) {
    const QString chu = dap(int(st.range(0)));
    QTemporaryDir nha;
    qputenv("HOME", nha.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", nha.filePath("data").toLocal8Bit());
    DichVu dv;
    dv.traLoi(chu);
    QDir().mkpath(Luat::thuMucTevrik());
    {
        QFile f(QDir(Luat::thuMucTevrik()).filePath(QStringLiteral("token.txt")));
        f.open(QIODevice::WriteOnly);
        f.write("tok-aaaaaaaaaaaaaaaaaaaaaaaa");
    }
    auto kho = std::make_shared<FakeSecretStore>();
    kho->hold(QByteArray(64, 'a'));
    auto biMat = std::make_shared<BiMat>(kho, nha.filePath(QStringLiteral("bi-mat.txt")));
    MayChu may(std::make_shared<FakeMachineIdentity>(), std::make_shared<FakeNetworkAddresses>(), biMat);
    TaiKhoan tk(&may, std::make_shared<testsupport::FakeUrlOpener>());

    double treMax = 0, buocMax = 0, buocTong = 0;
    int soBuoc = 0;
    for (auto _ : st) {
        VessaModel m(
            tk, [] { return std::nullopt; }, [] {});
        VessaView v(m);
        v.resize(520, 560);
        v.show();
        testsupport::spinUntil([&] { return v.isVisible(); });
        v.repaint();

        int nhip = 0;
        TreChinh tre([&](int n) { nhip = n; });
        tre.batDau();
        m.datHoi(QStringLiteral("Máy nóng quá?"));
        testsupport::syncWait(m.gui(), 120000);
        quaHaiNhip(nhip);
        v.repaint();
        quaHaiNhip(nhip);
        tre.dung();
        treMax = std::max(treMax, tre.treMaxMs());

        // Through the list from the top, fifty steps at most, each drawn.
        QScrollBar* thanh = v.cuon()->verticalScrollBar();
        const int buoc = std::max(thanh->pageStep(), thanh->maximum() / 50);
        for (int y = 0; y <= thanh->maximum(); y += buoc) {
            QElapsedTimer t;
            t.start();
            thanh->setValue(y);
            v.repaint();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            buocMax = std::max(buocMax, ms);
            buocTong += ms;
            ++soBuoc;
        }
    }
    st.counters["treMaxMs"] = treMax;
    st.counters["cuonMaxMs"] = buocMax;
    st.counters["cuonTbMs"] = soBuoc ? buocTong / soBuoc : 0;
}
BENCHMARK(BM_VessaDapDai)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return chayBench<QApplication>(argc, argv);
}
