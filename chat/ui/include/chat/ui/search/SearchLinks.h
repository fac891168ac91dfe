#pragma once
// What the search screen asks of the program around it: the company
// directory held for the session, the messages to search, the right pane
// (opening a conversation at a message, a waiting picker) and the waits.
// Unset links do nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "chat/ui/search/SearchClock.h"
#include "chat/ui/search/SearchMessageSource.h"
#include "schema/Schema.h"

namespace lumoro {

class lumCompanyDirectory;
class lumDirectoryUser;

struct SearchLinks {
    using DialogPtr = std::shared_ptr<TL_conversation>;

    // Main thread: the directory held now (none before it is loaded).
    std::function<std::shared_ptr<lumCompanyDirectory>()> directory;
    std::shared_ptr<SearchMessageSource> messages;
    // A directory user's one-to-one conversation, with the ids its summary
    // carries (else a new one with the user attached).
    std::function<DialogPtr(const std::shared_ptr<lumDirectoryUser>&)> dialogForUser;
    // Shows the conversation at the message (0: the newest end); false when
    // it is already shown and was not switched.
    std::function<bool(const DialogPtr&, int32_t jump)> open;
    // Moves the conversation already shown to the message.
    std::function<void(const DialogPtr&, int32_t jump)> jumpInOpen;
    std::function<bool()> isModalViewActive;
    std::function<void(const DialogPtr&)> modalViewSendAction;
    // None: the queues' own timers.
    SearchClock* clock = nullptr;
};

}  // namespace lumoro
