/*
 * Checks the two ways a window is kept above and on all desktops: with the last argument false the
 * properties are written on the window itself, with true the request goes out as client messages.
 * The first test reads the properties back; the second gives another connection the window
 * manager's role and inspects the events it receives.
 */
#include "platform/linux/X11WindowStates.h"

#include "XcbTestHelpers.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

using testsupport::Xvfb;
using namespace xcbtest;

TEST(X11WindowStates, UnmappedWindowCarriesAboveStickyAndAllDesktops) {
    Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    xcb_connection_t* c = Xcb::connect(x.display);
    ASSERT_TRUE(c);
    const xcb_window_t w = createWindow(c);
    // A state the window already asks for stays.
    const xcb_atom_t state = Xcb::atom(c, "_NET_WM_STATE");
    const xcb_atom_t fullscreen = Xcb::atom(c, "_NET_WM_STATE_FULLSCREEN");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, 1, &fullscreen);

    X11WindowStates::keepAboveOnAllDesktops(c, w, false);
    X11WindowStates::keepAboveOnAllDesktops(c, w, false);  // asking twice lists each state once

    // Order counts in this comparison: the state set beforehand stays in front and the new ones
    // follow it, so they are added to the list read from the window.
    const std::vector<uint32_t> states = Xcb::property32(c, w, state, XCB_ATOM_ATOM, 64);
    const std::vector<uint32_t> expected{fullscreen, Xcb::atom(c, "_NET_WM_STATE_ABOVE"),
                                         Xcb::atom(c, "_NET_WM_STATE_STICKY")};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(Xcb::property32(c, w, Xcb::atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 64),
              std::vector<uint32_t>{0xFFFFFFFF});
    xcb_disconnect(c);
}

TEST(X11WindowStates, MappedWindowAsksTheWindowManager) {
    Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    // A stand-in window manager: the one client that redirects the root's children.
    xcb_connection_t* wm = Xcb::connect(x.display);
    ASSERT_TRUE(wm);
    // Only redirect is selected, not substructure notify, so creating the window queues no event
    // ahead of the messages. The mask must be in force before they are sent, or they would reach
    // nobody.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(wm, rootOf(wm), XCB_CW_EVENT_MASK, &mask);
    roundTrip(wm);

    xcb_connection_t* c = Xcb::connect(x.display);
    ASSERT_TRUE(c);
    const xcb_window_t w = createWindow(c);
    // The window is never mapped here; the flag alone picks the message path.
    X11WindowStates::keepAboveOnAllDesktops(c, w, true);
    // Gets the messages handled by the server first, because the wait for events below has no
    // timeout.
    roundTrip(c);

    std::vector<std::vector<uint32_t>> received;
    for (int i = 0; i < 2; ++i) {
        roundTrip(wm);
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> ev(xcb_wait_for_event(wm), &std::free);
        ASSERT_TRUE(ev);
        // A sent event arrives with the top bit set: 33 | 0x80 = 161, and the mask gives 33 back.
        ASSERT_EQ(ev->response_type & 0x7f, XCB_CLIENT_MESSAGE);
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev.get());
        EXPECT_EQ(m->window, w);
        received.push_back({m->type, m->data.data32[0], m->data.data32[1], m->data.data32[2]});
    }
    // In a state message 1 means add, and two states fit in one message. Atoms belong to the
    // server, so those looked up through wm equal the ones sent from c.
    EXPECT_EQ(received[0],
              (std::vector<uint32_t>{Xcb::atom(wm, "_NET_WM_STATE"), 1, Xcb::atom(wm, "_NET_WM_STATE_ABOVE"),
                                     Xcb::atom(wm, "_NET_WM_STATE_STICKY")}));
    EXPECT_EQ(received[1], (std::vector<uint32_t>{Xcb::atom(wm, "_NET_WM_DESKTOP"), 0xFFFFFFFF, 0, 0}));
    // The window itself was not changed: that is the manager's business.
    EXPECT_TRUE(Xcb::property32(c, w, Xcb::atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 64).empty());
    xcb_disconnect(c);
    xcb_disconnect(wm);
}
