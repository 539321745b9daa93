#pragma once
// A menu described as data, so the hub can offer menus without knowing the widget that shows them.
#include <QList>
#include <QString>

#include <functional>

struct MucMenu {
    QString ten;
    // The key that chooses it while the menu is open ("Ctrl+O"), empty for none.
    QString phim;
    bool danhDau = false;
    // A separator has no title and no action.
    bool ngan = false;
    // An item with neither an action nor a submenu is shown disabled.
    std::function<void()> viec;
    QList<MucMenu> con;

    static MucMenu nganCach() {
        MucMenu m;
        m.ngan = true;
        return m;
    }
};
