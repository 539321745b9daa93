/*
 * Keeps the fixed list of style codes and resolves a code against it.
 */
#include "app/KieuBang.h"

const QList<KieuBang>& KieuBang::bang() {
    static const QList<KieuBang> ds{{QStringLiteral("toi")}, {QStringLiteral("vong")}, {QStringLiteral("kinh")},
                                    {QStringLiteral("neon")}, {QStringLiteral("sang")}};
    return ds;
}

const KieuBang& KieuBang::theoMa(const QString& ma) {
    const auto& ds = bang();
    for (const KieuBang& k : ds)
        if (k.ma == ma) return k;
    // An unknown or empty code ends here, giving "toi".
    return ds.first();
}
