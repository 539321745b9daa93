/*
 * Builds a display's label in the current language, such as "Display 2 · ABC · 1920×1080", with a
 * suffix added only when chinh is set.
 */
#include "app/ManHinh.h"

#include "core/NgonNgu.h"

QString ManHinh::tenHien() const {
    const QString chiTiet = QString::number(so) + QStringLiteral(" · ") + ten + QStringLiteral(" · ") +
                            QString::number(rong) + QStringLiteral("×") + QString::number(cao);
    return NgonNgu::chon(QStringLiteral("Màn ") + chiTiet + (chinh ? QStringLiteral(" (màn chính)") : QString()),
                         QStringLiteral("Display ") + chiTiet + (chinh ? QStringLiteral(" (main)") : QString()));
}
