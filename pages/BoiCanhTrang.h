#pragma once
// What a page is given by the main window that builds it: the hub (with its account model,
// service client, notification object and updater), the scheme service that carries the
// appearance setting, and the few window-level actions a page may take.
#include <functional>

class CheDoMau;
class DieuHuong;
class Khay;

struct BoiCanhTrang {
    Khay* khay = nullptr;
    // The window's navigation model: a page opens another page by setting its page.
    DieuHuong* dh = nullptr;
    // The scheme service of the program's windows; none leaves the appearance to the desktop.
    CheDoMau* cheDo = nullptr;
    // Bumps the navigation model's rebuild counter: the main window builds its content anew.
    std::function<void()> lamMoi;
    // Gives the tray a freshly built menu.
    std::function<void()> taoLaiMenu;
    // Opens the desktop's own notification settings; none when the desktop has no such panel.
    std::function<void()> moCaiDatThongBao;
};
