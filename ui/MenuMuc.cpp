#include "ui/MenuMuc.h"

#include "ui/MotDong.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace MenuMuc {

QMenu* tao(const QList<MucMenu>& muc, QWidget* cha) {
    auto* menu = new QMenu(cha);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    dung(*menu, muc);
    return menu;
}

void dung(QMenu& menu, const QList<MucMenu>& muc) {
    // Rebuilt on every opening: the submenus of the last build go with their items.
    const QList<QMenu*> con = menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    menu.clear();
    qDeleteAll(con);
    for (const MucMenu& m : muc) {
        if (m.ngan) {
            menu.addSeparator();
            continue;
        }
        QAction* a = nullptr;
        if (!m.con.isEmpty()) {
            QMenu* menuCon = menu.addMenu(MotDong::chu(m.ten));
            dung(*menuCon, m.con);
            a = menuCon->menuAction();
        } else {
            // A menu item is one line; texts from the service may hold line breaks or megabytes.
            a = menu.addAction(MotDong::chu(m.ten));
            a->setEnabled(bool(m.viec));
            if (m.viec) QObject::connect(a, &QAction::triggered, a, [viec = m.viec] { viec(); });
        }
        if (m.danhDau) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (!m.phim.isEmpty()) a->setShortcut(QKeySequence(m.phim, QKeySequence::PortableText));
    }
}

}  // namespace MenuMuc
