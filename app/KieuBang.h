#pragma once
// The dashboard's styles. Only the codes are needed by the hub; the board adds its colours.
#include <QList>
#include <QString>

struct KieuBang {
    QString ma;

    // The five styles in offer order: "toi", "vong", "kinh", "neon", "sang".
    static const QList<KieuBang>& bang();
    // The first style with that code, or the first style when none has it.
    static const KieuBang& theoMa(const QString& ma);
};
