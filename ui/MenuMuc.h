#pragma once
// Shows a menu described as data: one QAction per item, check marks, separators and submenus.
#include "app/MucMenu.h"

#include <QList>

class QMenu;
class QWidget;

namespace MenuMuc {

// A new menu with `muc`, owned by `cha` and deleted when it closes.
QMenu* tao(const QList<MucMenu>& muc, QWidget* cha);

// Replaces the menu's items with `muc`; the actions belong to the menu.
void dung(QMenu& menu, const QList<MucMenu>& muc);

}  // namespace MenuMuc
