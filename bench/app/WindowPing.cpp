/*
 * Each call to ping() measures one round trip on an xcb connection that belongs to the object. The
 * constructor must first find the root window, get both atoms and subscribe to the root's events,
 * since the answer arrives there and not at the pinged window. ping() then sends a numbered
 * message and reads events until that number comes back or the time is up. serial_ has no lock, so
 * calls on one object must not overlap.
 */
#include "WindowPing.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "testsupport/TestEnvironment.h"

namespace benchapp {

using Clock = std::chrono::steady_clock;

WindowPing::WindowPing(const std::string& display, uint32_t window) : window_(window) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must still be
    // disconnected. connection_ stays null, which makes ping() return at once.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // xcb offers screens only as an iterator, so the display's screen number is reached by
    // stepping.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
    protocols_ = atom("WM_PROTOCOLS");
    pingAtom_ = atom("_NET_WM_PING");
    // The toolkit sends its answer to the root window for structure
    // notifications and substructure redirection; any client may hear the first.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

WindowPing::~WindowPing() {
    if (connection_) xcb_disconnect(connection_);
}

uint32_t WindowPing::atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}

std::optional<double> WindowPing::ping(double seconds) {
    if (!connection_ || !window_) return std::nullopt;
    const uint32_t serial = ++serial_;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window_;
    event.type = protocols_;
    event.data.data32[0] = pingAtom_;
    // The serial tells this answer from a late one to an earlier ping that timed out.
    event.data.data32[1] = serial;
    event.data.data32[2] = window_;
    const auto sent = Clock::now();
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
    const auto deadline = sent + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        // Empty xcb's own queue before sleeping: events it has already read no longer make the
        // socket readable.
        while (xcb_generic_event_t* got = xcb_poll_for_event(connection_)) {
            bool answer = false;
            // The top bit marks events made by SendEvent, as the answer is, so it is masked off.
            if ((got->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(got);
                answer = message->type == protocols_ && message->data.data32[0] == pingAtom_ &&
                         message->data.data32[1] == serial;
            }
            std::free(got);
            if (answer) return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        }
        if (xcb_connection_has_error(connection_)) return std::nullopt;
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // At least 1 ms is waited: 0 would spin, and a negative timeout would block poll() without
        // end.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        ::poll(&descriptor, 1, int(std::max<long long>(1, left)));
    }
    return std::nullopt;
}

uint32_t WindowPing::windowNamed(const std::string& displayEnv, const std::string& title) {
    const auto found =
        testsupport::runCommand(displayEnv + "xdotool search --onlyvisible --name '" + title + "' 2>/dev/null");
    // strtoul stops at the first line end, so only the first match counts.
    return found.status == 0 ? uint32_t(std::strtoul(found.output.c_str(), nullptr, 10)) : 0;
}

}  // namespace benchapp
