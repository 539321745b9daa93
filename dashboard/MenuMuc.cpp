/*
 * Builds the menu by walking the item tree depth first, with one recursive call for each submenu.
 */
#include "dashboard/MenuMuc.h"

#include <QAction>
#include <QMenu>

namespace {

void them(QMenu* menu, const QList<MucMenu>& ds) {
    for (const MucMenu& m : ds) {
        if (m.ngan) {
            menu->addSeparator();
            continue;
        }
        // An item with children only opens its submenu; its own action is not connected.
        if (!m.con.isEmpty()) {
            QMenu* con = menu->addMenu(m.ten);
            them(con, m.con);
            continue;
        }
        QAction* a = menu->addAction(m.ten);
        a->setCheckable(m.danhDau);
        a->setChecked(m.danhDau);
        // The action is captured by copy, so it outlives the caller's list.
        if (m.viec) QObject::connect(a, &QAction::triggered, menu, [viec = m.viec] { viec(); });
    }
}

}  // namespace

QMenu* MenuMuc::tao(const QList<MucMenu>& muc, QWidget* cha) {
    auto* menu = new QMenu(cha);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    them(menu, muc);
    return menu;
}
