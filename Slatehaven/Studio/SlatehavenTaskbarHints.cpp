/*
 * Sends the window manager one client message that adds or removes both states, or compiles to an
 * empty function when XCB is not built in.
 */
#include "Slatehaven/Studio/SlatehavenTaskbarHints.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef SLATEHAVEN_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Waits for the server's answer, so each call costs a round trip. The 0 asks the server to create
// a missing atom; a failed request yields XCB_ATOM_NONE. The reply is allocated with malloc and
// freed here.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

} // namespace

void slatehavenSetSkipTaskbar(QWidget* window, bool skip) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The interface is null on platforms other than X11, and a hidden window is left alone, so the
    // call has to be made after showing.
    if (!x11 || !window || !window->isVisible()) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!connection || !screen) {
        return;
    }
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD : _NET_WM_STATE_REMOVE
    message.data.data32[1] = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    message.data.data32[2] = atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    message.data.data32[3] = 1; // a normal application
    // Goes to the root window with the substructure masks, which is where a window manager listens
    // for such requests.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // XCB buffers requests; without the flush the message could stay in the client.
    xcb_flush(connection);
}
#else
// Same signature, so callers need no conditional code.
void slatehavenSetSkipTaskbar(QWidget*, bool) {}
#endif
