#pragma once
// Shows a menu described as data: one QAction per item, check marks, separators and submenus.
#include "app/MucMenu.h"

#include <QList>

class QMenu;

namespace MenuMuc {

// Replaces the menu's items with `muc`; the actions belong to the menu.
void dung(QMenu& menu, const QList<MucMenu>& muc);

}  // namespace MenuMuc
