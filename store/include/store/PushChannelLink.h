#pragma once
// What the session needs of the chat engine's push channel and of the service
// client to open that channel after login.

#include <functional>
#include <string>

namespace lumoro {

class PushChannelLink {
public:
    virtual ~PushChannelLink() = default;
    // Opens a socket to the URL when none is open and keeps the URL for reconnects.
    virtual void open(const std::string& url) = 0;
    // Closes and drops the socket when one is open.
    virtual void close() = 0;
    // The same, but the frames it has received already are still handed on
    // (received messages the program cannot keep: the service keeps the rest).
    virtual void closeForNow() { close(); }
    // Closed as closeForNow is; `closed` runs on the main thread once the
    // service has answered the close (a short time at most), after every
    // frame the service wrote before it saw the close has been handed on.
    virtual void closeThen(std::function<void()> closed) {
        close();
        closed();
    }
    // A close asked for by closeThen ends now and its `closed` runs (a new
    // sign-in that cannot wait). With `handOnTheRest` (the same account signs
    // in again) the closing socket's frames are still handed on until its
    // close is answered; without, no more of them are.
    virtual void finishClosing(bool handOnTheRest = false) { (void)handOnTheRest; }
};

class ServiceRootsLink {
public:
    virtual ~ServiceRootsLink() = default;
    virtual std::string instantMessagingHost() const = 0;  // empty while not known
    virtual std::string accessToken() const = 0;
};

}  // namespace lumoro
