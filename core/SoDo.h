#pragma once
// One reading of the machine.
#include <QJsonObject>
#include <QString>

#include <optional>

struct SoDo {
    QString cpuTen;
    QString gpuTen;
    std::optional<double> cpuDo;
    std::optional<double> cpuTai;
    std::optional<double> gpuDo;
    std::optional<double> gpuTai;
    std::optional<double> vram;
    std::optional<double> vramTong;
    std::optional<double> ram;
    std::optional<double> ramTong;
    std::optional<double> fps;
    QString luc;

    bool operator==(const SoDo&) const = default;

    // All twelve keys, null for a missing (or non-finite) number.
    QJsonObject json() const;
    // The tray menu's one-line summary.
    QString tomTat() const;
};
