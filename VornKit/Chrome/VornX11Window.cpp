/*
 * Asks the X server about the pointer and writes window-manager properties directly over the
 * connection Qt already has. Both public functions first fetch that connection and give up when
 * there is none. Replies are owned by a Reply, since xcb returns them as malloc'd memory.
 */
#include "VornKit/Chrome/VornX11Window.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Null without an application object or when Qt runs on another platform, such as Wayland.
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 asks it to create the atom if the name is not known yet; a
// failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

bool vornX11PrimaryButtonIsUp() {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
    // A missing reply counts as "not up", the same answer as without a connection.
    return reply && !(reply->mask & XCB_BUTTON_MASK_1);
}

void vornX11ShowOnAllDesktops(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    // Properties written directly are read by the window manager when the window is mapped, so a
    // visible window is left alone.
    if (!connection || !window || window->isVisible()) return;
    // winId() creates the native window if there is none yet, so there is something to carry the
    // properties.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &allDesktops);
    // Qt merges its own states into whatever the property holds when it maps the window.
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    std::vector<xcb_atom_t> states;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr));
    // The length is in bytes: 12 bytes make 3 atoms. States already present are kept, because the
    // write below replaces the whole property.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(values, values + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    if (std::find(states.begin(), states.end(), sticky) == states.end()) states.push_back(sticky);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    // xcb buffers requests, so they are pushed out now rather than at some later call.
    xcb_flush(connection);
}
