/*
 * Climbs from the widget through its parents to the nearest one whose property holds a CheDoMau.
 * Other property values are passed over, and a null widget goes straight to the palette.
 */
#include "ui/TimCheDo.h"

#include "ui/CheDoMau.h"

#include <QWidget>

namespace GiaoDien {

CheDo cheDo(const QWidget* w) {
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        const QVariant v = x->property(CheDoMau::thuocTinh);
        if (!v.isValid()) continue;
        if (const auto* dv = qobject_cast<const CheDoMau*>(v.value<QObject*>())) return dv->hienTai();
    }
    return CheDoMau::theoMauUngDung();
}

}  // namespace GiaoDien
