/*
 * Opens an Xlib display and gives it an exit handler that only sets a flag in the object; the
 * destructor reads that flag before closing.
 */
#include "platform/linux/XlibDisplay.h"

#include <QtGlobal>

#include <X11/Xlib.h>

namespace {

void serverLost(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

}  // namespace

XlibDisplay::XlibDisplay(const char* name) {
    if (!name && qEnvironmentVariableIsEmpty("DISPLAY")) return;
    display_ = XOpenDisplay(name);
    // Xlib keeps the address of lost_, so the object must not move while the display is open.
    if (display_) XSetIOErrorExitHandler(display_, serverLost, &lost_);
}

XlibDisplay::~XlibDisplay() {
    if (display_ && !lost_) XCloseDisplay(display_);
}
