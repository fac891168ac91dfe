#pragma once
// The calls wiring: the call screens' links (the callers' directory names and
// pictures, the right pane's banner, call windows in front, the remote pads),
// the call screens as the shell and the conference screens reach them, a
// one-to-one conversation's call items, and the calls tab's history list.

#include <memory>

#include "app/CallHistoryPaneScreens.h"
#include "calls/CallScreenLinks.h"

namespace lumoro {
class CallScreensShellAdapter;
class ConversationCalls;
}  // namespace lumoro

namespace lumoro::wiring {

struct CardsAndMedia;
struct Cameras;
struct Conversations;

struct Calls {
    // Shared: the meeting-key panel's joins open the same call windows.
    CallScreenLinks links;
    std::shared_ptr<CallScreensShellAdapter> screens;
    // The dial pad's actions towards a one-to-one conversation's peer.
    std::shared_ptr<ConversationCalls> conversationCalls;
};

Calls makeCalls(const CardsAndMedia& media, const Cameras& cameras);

struct CallHistory {
    // The panes' screens with the calls tab's history list over the rest.
    std::unique_ptr<CallHistoryPaneScreens> screens;
};

// The calls tab lists the signed-in account's history from the local store.
CallHistory makeCallHistory(const Calls& calls, Conversations& conversations);

// Call windows still lingering for their calls' last reports let go.
void closeCallWindows();

}  // namespace lumoro::wiring
