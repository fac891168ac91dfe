#pragma once
// The chat engine's view of the application's windows: whether the
// delegate's window (the main window once signed in, else the login window)
// is the key window, and the left column's unread count. Whether the window
// is key is noted on the main thread, when the application becomes or stops
// being active, so the chat stage queue may ask without waiting for the main
// thread; becoming active (the window taking the keyboard) also starts the
// self-destruct timers of the messages shown meanwhile.
//
// Made and installed on the main thread (ChatEngine::installShell).

#include <atomic>
#include <cstdint>

#include "chat/engine/ChatShellLink.h"
#include "platform/ui/ActivationCenter.h"

namespace lumoro {

class AppChatShell : public ChatShellLink {
public:
    AppChatShell();
    ~AppChatShell() override;
    AppChatShell(const AppChatShell&) = delete;
    AppChatShell& operator=(const AppChatShell&) = delete;

    bool isKeyWindow() override { return key_; }
    void setUnreadCount(int32_t count) override;

    // Main thread: notes whether the window is key now; when it is, the
    // waiting self-destruct timers start.
    void windowMayHaveBecomeKey();

private:
    std::atomic<bool> key_{false};
    plat::ActivationCenter::Token becameActive_ = 0;
    plat::ActivationCenter::Token resignedActive_ = 0;
};

}  // namespace lumoro
