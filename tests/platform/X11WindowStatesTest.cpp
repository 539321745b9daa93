#include "platform/linux/X11WindowStates.h"

#include "XcbTestHelpers.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using testsupport::Xvfb;
using namespace xcbtest;

std::vector<uint32_t> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 64), nullptr), &std::free);
    if (!r || r->format != 32) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

}  // namespace

TEST(X11WindowStates, UnmappedWindowCarriesAboveStickyAndAllDesktops) {
    Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    xcb_connection_t* c = xcb_connect(x.display.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t w = createWindow(c);
    // A state the window already asks for stays.
    const xcb_atom_t state = xcbAtom(c, "_NET_WM_STATE");
    const xcb_atom_t fullscreen = xcbAtom(c, "_NET_WM_STATE_FULLSCREEN");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, 1, &fullscreen);

    X11WindowStates::keepAboveOnAllDesktops(c, w, false);
    X11WindowStates::keepAboveOnAllDesktops(c, w, false);  // asking twice lists each state once

    const std::vector<uint32_t> states = property32(c, w, state, XCB_ATOM_ATOM);
    const std::vector<uint32_t> expected{fullscreen, xcbAtom(c, "_NET_WM_STATE_ABOVE"), xcbAtom(c, "_NET_WM_STATE_STICKY")};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(property32(c, w, xcbAtom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL), std::vector<uint32_t>{0xFFFFFFFF});
    xcb_disconnect(c);
}

TEST(X11WindowStates, MappedWindowAsksTheWindowManager) {
    Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    // A stand-in window manager: the one client that redirects the root's children.
    xcb_connection_t* wm = xcb_connect(x.display.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(wm));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(wm, rootOf(wm), XCB_CW_EVENT_MASK, &mask);
    roundTrip(wm);

    xcb_connection_t* c = xcb_connect(x.display.constData(), nullptr);
    const xcb_window_t w = createWindow(c);
    X11WindowStates::keepAboveOnAllDesktops(c, w, true);
    roundTrip(c);

    std::vector<std::vector<uint32_t>> received;
    for (int i = 0; i < 2; ++i) {
        roundTrip(wm);
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> ev(xcb_wait_for_event(wm), &std::free);
        ASSERT_TRUE(ev);
        ASSERT_EQ(ev->response_type & 0x7f, XCB_CLIENT_MESSAGE);
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev.get());
        EXPECT_EQ(m->window, w);
        received.push_back({m->type, m->data.data32[0], m->data.data32[1], m->data.data32[2]});
    }
    EXPECT_EQ(received[0], (std::vector<uint32_t>{xcbAtom(wm, "_NET_WM_STATE"), 1, xcbAtom(wm, "_NET_WM_STATE_ABOVE"),
                                                  xcbAtom(wm, "_NET_WM_STATE_STICKY")}));
    EXPECT_EQ(received[1], (std::vector<uint32_t>{xcbAtom(wm, "_NET_WM_DESKTOP"), 0xFFFFFFFF, 0, 0}));
    // The window itself was not changed: that is the manager's business.
    EXPECT_TRUE(property32(c, w, xcbAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM).empty());
    xcb_disconnect(c);
    xcb_disconnect(wm);
}
