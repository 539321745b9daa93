#pragma once
// The dashboard's five built-in styles: every colour the board and its tiles use, the card
// rounding and three drawing switches. Only the code is ever stored (settings "bangMau").
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

struct KieuBang {
    QString ma;
    QColor nen;
    // With a second colour the background runs from `nen` to `nenDuoi`; without, it is flat.
    std::optional<QColor> nenDuoi;
    QColor the;
    std::optional<QColor> vien;
    // Card corner radius as a fraction of the card's shorter side, not a length.
    double boGoc = 0;
    QColor chu;
    QColor chuPhu;
    QColor chuNhat;
    QColor nhan;
    QColor ranh;
    QColor ranhTai;
    QColor luoi;
    QColor cpu;
    QColor gpu;
    // Fixed ring and bar colours; absent, the painters use their own colouring.
    std::optional<QColor> vongGpu;
    std::optional<QColor> vongCpu;
    std::optional<QColor> thanhRam;
    std::optional<QColor> thanhVram;
    bool vongTron = false;
    bool phatSang = false;
    bool sangNen = false;

    bool operator==(const KieuBang&) const = default;

    static const QColor& doDam();
    static const QColor& xanhLa();
    static const QColor& xanhNgoc();

    // The five styles in offer order: "toi", "vong", "kinh", "neon", "sang"; the first is the default.
    static const QList<KieuBang>& tatCa();
    // The first style with exactly that code, or the first style when none has it.
    static const KieuBang& theoMa(const QString& ma);
};
