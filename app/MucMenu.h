#pragma once
// A menu described as data, so the hub can offer menus without knowing the widget that shows them.
#include <QList>
#include <QString>

#include <functional>

struct MucMenu {
    QString ten;
    bool danhDau = false;
    // A separator has no title and no action.
    bool ngan = false;
    std::function<void()> viec;
    QList<MucMenu> con;

    static MucMenu nganCach() {
        MucMenu m;
        m.ngan = true;
        return m;
    }
};
