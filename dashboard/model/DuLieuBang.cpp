#include "dashboard/model/DuLieuBang.h"

#include <cmath>
#include <cstdint>

namespace {

// The history is made by a fixed linear congruential generator, so it is the same on every run.
class SoNgauNhien {
public:
    double rut() {
        s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s_ >> 33) * std::ldexp(1.0, -31);
    }

private:
    std::uint64_t s_ = 7;
};

}  // namespace

DuLieuBang DuLieuBang::mau() {
    DuLieuBang b;
    b.bayGio = QDateTime::currentDateTime();

    SoDo d;
    d.cpuTen = QStringLiteral("Apple M4 Max");
    d.gpuTen = QStringLiteral("Apple M4 Max GPU");
    d.cpuDo = 63.0;
    d.cpuTai = 41.0;
    d.gpuDo = 71.0;
    d.gpuTai = 97.0;
    d.vram = 11.8;
    d.ram = 19.4;
    d.ramTong = 48.0;
    b.d = d;

    b.gameTen = QStringLiteral("Genshin Impact");
    // From the snapshot's own time: a second reading of the clock, a few microseconds later,
    // would make the counter read 1:22:59.
    b.gameBatDau = b.bayGio.addSecs(-4980);
    // Short enough for the clock's last line on a bar screen (1920 × 480), where a longer one is cut.
    b.nhacTen = QStringLiteral("Paper Harbour");
    b.nhacCaSi = QStringLiteral("Oda Brenn");
    b.mangVao = 3565158.4;
    b.mangRa = 225280.0;

    SoNgauNhien r;
    b.lichSu.reserve(180);
    for (int i = 0; i < 180; ++i) {
        const double x = static_cast<double>(i);
        const double u1 = r.rut();
        const double cpu = u1 * 3 + (std::sin(x / 14) * 8 + 55);
        const double u2 = r.rut();
        const double gpu = u2 * 3 + (std::sin(x / 20 + 1) * 9 + 62);
        b.lichSu.append(CapNhiet{cpu, gpu});
    }
    return b;
}
