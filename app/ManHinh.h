#pragma once
// One display the dashboard can cover.
#include <QRect>
#include <QString>

struct ManHinh {
    // The text kept in the settings' "bangMan".
    QString ma;
    QString ten;
    QRect khung;
    bool operator==(const ManHinh&) const = default;
};
