#pragma once
// The chat engine's neighbours and session values: the chat store and the
// chat model's owners (the two narrow links), the clock and the signed-in
// user's call id. The application installs them at start-up; tests install
// recording fakes and a clock of their own. Any thread may read them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chat/engine/ChatModelLink.h"
#include "chat/engine/ChatShellLink.h"
#include "chat/engine/ChatStoreLink.h"

namespace lumoro {

class ChatEngine {
public:
    // When the stage queue's random source is seeded (a few milliseconds of
    // the generator's set-up, which its first page would otherwise wait
    // for) and the locale's date data loaded on the global queue: at start, or when the caller calls warmUp (the application,
    // once its first window is on screen).
    enum class WarmUp { Now, Later };

    // Once per process: announces delivery-state changes of local messages
    // on the event bus, makes the stage queue (handing it to the kit) and
    // gets the local-id counter and the stage queue's random source ready.
    static void start(WarmUp warmUp = WarmUp::Now);
    // Seeds the stage queue's random source and loads the date data; only the first call does.
    static void warmUp();

    // Either may be null: absent reads, dropped writes.
    static void install(std::shared_ptr<ChatStoreLink> store, std::shared_ptr<ChatModelLink> model);
    static std::shared_ptr<ChatStoreLink> store();
    static std::shared_ptr<ChatModelLink> model();

    // Whole seconds since 1970; null restores the local store's clock.
    using Clock = std::function<int32_t()>;
    static void setClock(Clock clock);
    static int32_t now();

    // The application's windows; null: the window counts as key, the
    // left column's count goes nowhere.
    static void installShell(std::shared_ptr<ChatShellLink> shell);
    static std::shared_ptr<ChatShellLink> shell();

    // Seconds since 1970 with their fraction (the self-destruct timers);
    // null restores the system's clock.
    using PreciseClock = std::function<double()>;
    static void setPreciseClock(PreciseClock clock);
    static double preciseNow();

    // The signed-in user's call id; null restores the session's value.
    using CallIdSource = std::function<std::string()>;
    static void setCallIdSource(CallIdSource source);
    static std::string callId();
    // The account's own user id: the integer value of the call id.
    static int32_t ownUserId();
};

}  // namespace lumoro
