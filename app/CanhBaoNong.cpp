/*
 * Tests each reading for the GPU and the CPU separately, carrying each kind's run start and last
 * alert from one call to the next.
 */
#include "app/CanhBaoNong.h"

#include <cmath>

namespace {

// Follows one kind's hot run; true when it is time to alert.
bool xetMot(std::optional<double> t, double nguong, int giay, int& nongTu, int& baoCuoi) {
    // A missing or non-finite reading breaks the run just as a cool one does.
    if (!t || !std::isfinite(*t) || *t < nguong) {
        nongTu = -1;
        return false;
    }
    if (nongTu < 0) nongTu = giay;
    // Hot from tick 100: alerts at 160, then at 1960 if still hot.
    if (giay - nongTu >= CanhBaoNong::doDaiChuoi && giay - baoCuoi >= CanhBaoNong::cachNhau) {
        baoCuoi = giay;
        return true;
    }
    return false;
}

QJsonObject canhBao(const char* loai, double doC) {
    return QJsonObject{{QStringLiteral("loai"), QString::fromLatin1(loai)}, {QStringLiteral("doC"), doC}};
}

}  // namespace

std::optional<QJsonObject> CanhBaoNong::xet(const SoDo& d, int giay) {
    std::optional<QJsonObject> kq;
    if (xetMot(d.gpuDo, nguongGpu, giay, gpuNongTu, gpuBaoCuoi)) kq = canhBao("gpu", *d.gpuDo);
    if (xetMot(d.cpuDo, nguongCpu, giay, cpuNongTu, cpuBaoCuoi)) kq = canhBao("cpu", *d.cpuDo);
    return kq;
}
