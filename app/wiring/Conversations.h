#pragma once
// The conversations wiring: the chat engine, the shell's chat on it (its
// directory, its one-to-one road, the account's chat store opened at
// sign-in), the file utilities' host and the media cells' viewer, the push
// channel's roots, and the conversation screen and panes with their links.

#include <memory>

#include "app/EngineShellChat.h"
#include "app/ShellPaneScreens.h"

namespace lumoro {
class SignInSteps;
}  // namespace lumoro

namespace lumoro::wiring {

struct CardsAndMedia;
struct Telephony;
struct Calls;
struct Conferences;

// The engine's warm-up waits for the login window's first frame.
void startChatEngine();

struct ChatShell {
    std::unique_ptr<EngineShellChat> chat;
};

// Sets the sign-in's opening of the account's chat store and its asking
// again for the groups whose messages wait.
ChatShell makeChatShell(const CardsAndMedia& media, SignInSteps& signedIn);

struct Conversations {
    // The conversation screen, the conversations tab and the right pane's screens.
    std::unique_ptr<ShellPaneScreens> screens;
};

Conversations makeConversations(const CardsAndMedia& media, const Telephony& telephony, const Calls& calls,
                                const Conferences& conferences, ChatShell& chat);

}  // namespace lumoro::wiring
