#pragma once
// What the session needs of the chat engine's push channel and of the service
// client to open that channel after login.

#include <cstdint>
#include <functional>
#include <string>

namespace lumoro {

class PushChannelLink {
public:
    virtual ~PushChannelLink() = default;
    // Opens a socket to the URL for `account` (the user id its frames are
    // handed on with) when none is open, and keeps both for reconnects.
    virtual void open(const std::string& url, int32_t account) = 0;
    // Closes and drops the socket when one is open.
    virtual void close() = 0;
    // The same, but the frames it has received already are still handed on
    // (received messages the program cannot keep: the service keeps the rest).
    virtual void closeForNow() { close(); }
    // Closed as closeForNow is; `closed` runs on the main thread once the
    // service has answered the close (a short time at most), after every
    // frame the service wrote before it saw the close has been handed on.
    // Frames the socket reads after that, until its close ends, are still
    // handed on with its account.
    virtual void closeThen(std::function<void()> closed) {
        close();
        closed();
    }
    // A close asked for by closeThen stops being waited for and its `closed`
    // runs now (a new sign-in that cannot wait); the socket's frames are
    // still handed on with its account until its close ends.
    virtual void finishClosing() {}
};

class ServiceRootsLink {
public:
    virtual ~ServiceRootsLink() = default;
    virtual std::string instantMessagingHost() const = 0;  // empty while not known
    virtual std::string accessToken() const = 0;
};

}  // namespace lumoro
