#include "platform/linux/X11WindowStates.h"

#include "support/Xvfb.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using testsupport::Xvfb;

xcb_atom_t atom(xcb_connection_t* c, const char* ten) {
    return testsupport::xcbAtom(c, ten);
}

std::vector<uint32_t> thuocTinh(xcb_connection_t* c, xcb_window_t w, xcb_atom_t ten, xcb_atom_t kieu) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, ten, kieu, 0, 64), nullptr), &std::free);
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
    xcb_screen_t* man = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, man->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      man->root_visual, 0, nullptr);
    // A state the window already asks for stays.
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t fullscreen = atom(c, "_NET_WM_STATE_FULLSCREEN");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, 1, &fullscreen);

    X11WindowStates::keepAboveOnAllDesktops(c, w, false);
    X11WindowStates::keepAboveOnAllDesktops(c, w, false);  // asking twice lists each state once

    const std::vector<uint32_t> ds = thuocTinh(c, w, state, XCB_ATOM_ATOM);
    const std::vector<uint32_t> mongDoi{fullscreen, atom(c, "_NET_WM_STATE_ABOVE"), atom(c, "_NET_WM_STATE_STICKY")};
    EXPECT_EQ(ds, mongDoi);
    EXPECT_EQ(thuocTinh(c, w, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL), std::vector<uint32_t>{0xFFFFFFFF});
    xcb_disconnect(c);
}

TEST(X11WindowStates, MappedWindowAsksTheWindowManager) {
    Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    // A stand-in window manager: the one client that redirects the root's children.
    xcb_connection_t* wm = xcb_connect(x.display.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(wm));
    xcb_screen_t* gocWm = xcb_setup_roots_iterator(xcb_get_setup(wm)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(wm, gocWm->root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(wm, xcb_get_input_focus(wm), nullptr));

    xcb_connection_t* c = xcb_connect(x.display.constData(), nullptr);
    xcb_screen_t* man = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, man->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      man->root_visual, 0, nullptr);
    X11WindowStates::keepAboveOnAllDesktops(c, w, true);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    std::vector<std::vector<uint32_t>> thu;
    for (int i = 0; i < 2; ++i) {
        free(xcb_get_input_focus_reply(wm, xcb_get_input_focus(wm), nullptr));
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> ev(xcb_wait_for_event(wm), &std::free);
        ASSERT_TRUE(ev);
        ASSERT_EQ(ev->response_type & 0x7f, XCB_CLIENT_MESSAGE);
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev.get());
        EXPECT_EQ(m->window, w);
        thu.push_back({m->type, m->data.data32[0], m->data.data32[1], m->data.data32[2]});
    }
    EXPECT_EQ(thu[0], (std::vector<uint32_t>{atom(wm, "_NET_WM_STATE"), 1, atom(wm, "_NET_WM_STATE_ABOVE"),
                                             atom(wm, "_NET_WM_STATE_STICKY")}));
    EXPECT_EQ(thu[1], (std::vector<uint32_t>{atom(wm, "_NET_WM_DESKTOP"), 0xFFFFFFFF, 0, 0}));
    // The window itself was not changed: that is the manager's business.
    EXPECT_TRUE(thuocTinh(c, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM).empty());
    xcb_disconnect(c);
    xcb_disconnect(wm);
}
