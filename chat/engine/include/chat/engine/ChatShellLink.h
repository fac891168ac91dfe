#pragma once
// What the chat engine needs of the application's windows: whether the
// application's window (the main window once signed in, else the login
// window) is the key window, and the left column's unread badge. The shell
// implements it (ChatEngine::installShell); without one the window counts
// as key and the count goes nowhere. Called on the main queue, except
// `isKeyWindow`, which any thread may ask.

#include <cstdint>

namespace lumoro {

class ChatShellLink {
public:
    virtual ~ChatShellLink() = default;

    virtual bool isKeyWindow() = 0;
    // 0 hides the messages tab's badge.
    virtual void setUnreadCount(int32_t count) = 0;
};

}  // namespace lumoro
