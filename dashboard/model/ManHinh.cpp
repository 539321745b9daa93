/*
 * Words a display's label in both languages for NgonNgu::chon() to pick from, and chooses the
 * display to preview.
 */
#include "dashboard/model/ManHinh.h"

#include "core/NgonNgu.h"

QString ManHinh::tenHien() const {
    const QString chiTiet = QString::number(so) + QStringLiteral(" · ") + ten + QStringLiteral(" · ") +
                            QString::number(rong) + QStringLiteral("×") + QString::number(cao);
    return NgonNgu::chon(QStringLiteral("Màn ") + chiTiet + (chinh ? QStringLiteral(" (màn chính)") : QString()),
                         QStringLiteral("Display ") + chiTiet + (chinh ? QStringLiteral(" (main)") : QString()));
}

std::optional<ManHinh> ManHinh::nenDung(const QList<ManHinh>& ds, const QString& daChon) {
    // A saved display may be the primary one; only the fallback below skips it.
    for (const ManHinh& m : ds)
        if (m.ma == daChon) return m;
    std::optional<ManHinh> nho;
    for (const ManHinh& m : ds) {
        if (m.chinh) continue;
        // Areas are multiplied in 64 bits so that large sizes cannot overflow int.
        if (!nho || qint64(m.rong) * m.cao < qint64(nho->rong) * nho->cao) nho = m;
    }
    return nho;
}
