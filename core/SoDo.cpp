/*
 * Turns a reading into a JSON object and into one line of text. One test decides for both whether
 * a number is there; a number that is absent, NaN or infinite becomes null in the JSON, and in the
 * text a dash, or nothing at all for a load.
 */
#include "SoDo.h"

#include "Luat.h"

#include <QJsonValue>

#include <cmath>

namespace {

const QString gachNgang = QStringLiteral("\u2013");

bool coSo(const std::optional<double>& x) {
    return x && std::isfinite(*x);
}

QJsonValue giaTri(const std::optional<double>& x) {
    // JSON cannot carry NaN or infinity; they count as missing.
    return coSo(x) ? QJsonValue(*x) : QJsonValue(QJsonValue::Null);
}

// The nearest whole number, halves away from zero; "+ 0.0" turns -0 into 0.
QString soNguyen(double x) {
    // `lamTron` has to come first, because `coDinh` alone takes halves to even: 72.5 would print
    // as 72 instead of 73.
    return Luat::coDinh(Luat::lamTron(x, 0) + 0.0, 0);
}

QString nhiet(const std::optional<double>& x) {
    return coSo(x) ? soNguyen(*x) + QStringLiteral("°C") : gachNgang;
}

QString phanTram(const std::optional<double>& x) {
    return coSo(x) ? soNguyen(*x) + QLatin1Char('%') : QString();
}

QString f(const std::optional<double>& x, int soLe) {
    return coSo(x) ? Luat::coDinh(*x, soLe) : gachNgang;
}

}  // namespace

QJsonObject SoDo::json() const {
    return QJsonObject{
        {QStringLiteral("cpuTen"), cpuTen},       {QStringLiteral("gpuTen"), gpuTen},
        {QStringLiteral("cpuDo"), giaTri(cpuDo)}, {QStringLiteral("cpuTai"), giaTri(cpuTai)},
        {QStringLiteral("gpuDo"), giaTri(gpuDo)}, {QStringLiteral("gpuTai"), giaTri(gpuTai)},
        {QStringLiteral("vram"), giaTri(vram)},   {QStringLiteral("vramTong"), giaTri(vramTong)},
        {QStringLiteral("ram"), giaTri(ram)},     {QStringLiteral("ramTong"), giaTri(ramTong)},
        {QStringLiteral("fps"), giaTri(fps)},     {QStringLiteral("luc"), luc},
    };
}

QString SoDo::tomTat() const {
    // A GPU without readings gives "GPU –" and two spaces before the dot: the one written ahead of
    // the load, then the separator's own.
    const QString cham = QStringLiteral(" \u00b7 ");
    return QStringLiteral("CPU ") + nhiet(cpuDo) + QLatin1Char(' ') + phanTram(cpuTai) + cham + QStringLiteral("GPU ") +
           nhiet(gpuDo) + QLatin1Char(' ') + phanTram(gpuTai) + cham + QStringLiteral("RAM ") + f(ram, 1) +
           QLatin1Char('/') + f(ramTong, 0) + QStringLiteral(" GB");
}
