#pragma once
// The few xcb requests the X11 parts share: a connection to a display, atoms and window
// properties. Errors are taken with the reply: left to xcb they would pile up in an event queue
// that nothing reads (a window closed between two questions answers BadWindow).
#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Xcb {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// `display` empty means $DISPLAY; null when the connection fails. `screen` takes the screen's
// number when asked for.
xcb_connection_t* connect(const QByteArray& display, int* screen = nullptr);

// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t* c, const char* name);

// The raw value of a window property of this type, up to `longs` 32-bit units; empty when absent.
QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type, std::uint32_t longs = 1024);

// The same for a property of 32-bit items (atoms, cardinals); empty when it has another format.
std::vector<std::uint32_t> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                      std::uint32_t longs);

}  // namespace Xcb
