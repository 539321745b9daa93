#pragma once
// Whether a compositing manager runs on the X11 display (it owns "_NET_WM_CM_S<screen>"), so
// that windows with an alpha channel are drawn over what lies behind them. A compositor can come
// and go while the program runs, so the answer holds only for the moment it is asked.
#include <xcb/xcb.h>

namespace X11Compositor {

// On an open connection, for one of its screens.
bool runs(xcb_connection_t* c, int screen);

// On the X server the application's windows are on; false when they are on none.
bool runsForApplication();

}  // namespace X11Compositor
