#pragma once
// The hub's view of the dashboard window. The window itself is built by the dashboard, which
// wires its close and context-menu requests back to the hub's tatBang() and menuBang().
#include "dashboard/model/ManHinh.h"

class CongBang {
public:
    virtual ~CongBang() = default;
    // Covers the display's frame and shows the window.
    virtual void hienTren(const ManHinh& manHinh) = 0;
    // Hides it; the window stays for later.
    virtual void an() = 0;
};
