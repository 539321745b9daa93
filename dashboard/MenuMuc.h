#pragma once
// Turns a menu described as data (MucMenu) into a Qt menu: titles, check marks, separators,
// submenus, and each item's action run when it is chosen.
#include "app/MucMenu.h"

class QMenu;
class QWidget;

namespace MenuMuc {

// A new menu owned by `cha`, deleted when it closes.
QMenu* tao(const QList<MucMenu>& muc, QWidget* cha);

}  // namespace MenuMuc
