/*
 * Finds a window's frame by talking to the X server over the connection Qt already holds. Each
 * query blocks until its reply arrives, and the reply is freed by the pointer that Owned puts
 * around it. Before the first show, a message asks the window manager for the frame and the answer
 * is polled for; once the window is mapped, the same property is read a single time, with the
 * window tree as the fallback. A request that times out is remembered for the rest of the process,
 * whichever window it was for.
 */
#include "ui/WindowFrameX11.h"

#ifdef VEDATOR_X11

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace x11frame {
namespace {

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands over replies allocated with malloc, so they go back through free; a null reply, from a
// failed request, is held without calling it.
template <class Reply> ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_connection_t* Connection() {
    // The interface is null when Qt runs on a platform other than X11. The connection stays Qt's
    // and must not be closed here.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create a name it does not know yet, so XCB_ATOM_NONE comes back
    // only when the request fails.
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window manager's list of what it supports names this atom.
bool Supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
    const auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    // A property that is not set replies with format 0 and ends here too.
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 200 bytes are 50 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

bool ManagerRunning(xcb_connection_t* connection, xcb_window_t root) {
    const auto reply = Owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4;
}

std::optional<QMargins> ReadFrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    const auto reply = Owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, Atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    // Qt wants left, top, right, bottom, so the middle values swap: 2, 3, 30, 4 becomes
    // QMargins(2, 30, 3, 4).
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]), static_cast<int>(value[1]),
                    static_cast<int>(value[3]));
}

// The child of the root window that holds this one: its frame, or the window itself when unframed.
std::optional<xcb_window_t> TopAncestor(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
    // A window inside a frame inside the root takes two passes: the first steps up to the frame,
    // the second finds the root as its parent and returns the frame. The limit bounds the number
    // of round trips.
    for (int depth = 0; depth < 16; ++depth) {
        const auto tree = Owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == root) {
            return window;
        }
        window = tree->parent;
    }
    return std::nullopt;
}

} // namespace

std::optional<QMargins> AskBeforeShow(QWidget& window) {
    // A manager that once let the request go unanswered (KWin does, and one still starting up) is not
    // kept waiting for again: each wait holds the window back.
    static bool unanswered = false;
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || unanswered) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The geometry is read for its root window, which holds the manager's list and receives the
    // message.
    const auto geometry = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // Checked first, so that a manager without this request costs no wait and does not set the
    // flag.
    if (!Supported(connection, geometry->root, request)) {
        return std::nullopt;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Sent out before the clock starts, so that the wait counts from the request.
    xcb_flush(connection);
    // The answer is a property on the window, set within a few milliseconds by a window manager that
    // supports the request and is ready.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    // The property is read at least once, and the calling thread is blocked between reads.
    do {
        if (auto margins = ReadFrameExtents(connection, id)) {
            return margins;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    // Only a timeout gets here; the earlier returns leave later windows free to ask.
    unanswered = true;
    return std::nullopt;
}

std::optional<ShownFrame> ReadShown(QWidget& window) {
    xcb_connection_t* connection = Connection();
    // The handle is checked before winId(), which would otherwise create a native window just to
    // look at it.
    if (connection == nullptr || window.windowHandle() == nullptr) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto attributes =
        Owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    const auto geometry = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    // Viewable means that the window and all its ancestors are mapped.
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        return std::nullopt;
    }
    const xcb_window_t root = geometry->root;
    // A window's own x and y are relative to its parent, which may be the frame, so its corner is
    // translated to the root's coordinates instead.
    const auto origin = Owned(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr));
    if (!origin) {
        return std::nullopt;
    }
    const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    if (const auto extents = ReadFrameExtents(connection, id)) {
        // A client at 100,130 of 800x600 with extents of 2 at the sides and bottom and 30 on top
        // gives an outer rectangle at 98,100 of 804x632.
        return ShownFrame{client.marginsAdded(*extents), *extents};
    }
    if (Supported(connection, root, Atom(connection, "_NET_FRAME_EXTENTS"))) {
        return std::nullopt; // set once the manager has framed the window
    }
    const auto top = TopAncestor(connection, id, root);
    if (!top) {
        return std::nullopt;
    }
    if (*top == id) {
        // Not framed: by no manager at all, or by one that has not taken the window on yet.
        if (ManagerRunning(connection, root)) {
            return std::nullopt;
        }
        // Zero margins are an answer here, unlike the empty results above.
        return ShownFrame{client, QMargins()};
    }
    const auto frame = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *top), nullptr));
    if (!frame) {
        return std::nullopt;
    }
    // X leaves the border out of width and height but places x and y at its outer corner: 800 wide
    // with a border of 1 is 802 outside.
    const int border = frame->border_width;
    const QRect outer(frame->x, frame->y, frame->width + 2 * border, frame->height + 2 * border);
    return ShownFrame{outer, QMargins(client.left() - outer.left(), client.top() - outer.top(),
                                      outer.right() - client.right(), outer.bottom() - client.bottom())};
}

} // namespace x11frame

#endif
