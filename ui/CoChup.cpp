/*
 * Keeps a capture mark as a dynamic property on a widget; a lookup climbs the parents, and the
 * nearest mark, true or false, decides.
 */
#include "ui/CoChup.h"

#include <QVariant>
#include <QWidget>

namespace GiaoDien {

namespace {

constexpr const char* thuocTinhChup = "quorvelChupAnh";

}  // namespace

bool chupAnh(const QWidget* w) {
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        const QVariant v = x->property(thuocTinhChup);
        if (v.isValid()) return v.toBool();
    }
    return false;
}

void datChupAnh(QWidget* goc, bool bat) {
    if (goc) goc->setProperty(thuocTinhChup, bat);
}

}  // namespace GiaoDien
