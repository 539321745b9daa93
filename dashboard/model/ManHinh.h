#pragma once
// One connected display the dashboard can cover.
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

struct ManHinh {
    // Kept in the settings' "bangMan": the display's name, its pixel width, "x" and pixel height.
    QString ma;
    // 1-based position in the sorted list; the first is the primary display.
    int so = 0;
    QString ten;
    int rong = 0;
    int cao = 0;
    bool chinh = false;
    // Where the display lies, in the desktop's coordinates.
    QRect khung;

    bool operator==(const ManHinh&) const = default;

    // For menus and pages: "Display 2 · DELL U2720Q · 3840×2160", " (main)" on the primary one.
    QString tenHien() const;

    // The display to preview when the saved one should be honoured: the first with that
    // identifier, else the smallest secondary display (the earlier on a tie), else none.
    static std::optional<ManHinh> nenDung(const QList<ManHinh>& ds, const QString& daChon);
};
