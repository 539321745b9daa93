#pragma once
// Whether a compositing manager runs on the X11 display (it owns "_NET_WM_CM_S<screen>"), so
// that windows with an alpha channel are drawn over what lies behind them.
#include <QByteArray>

namespace X11Compositor {

// `display` empty means $DISPLAY; false without a display.
bool runs(const QByteArray& display = {});

}  // namespace X11Compositor
