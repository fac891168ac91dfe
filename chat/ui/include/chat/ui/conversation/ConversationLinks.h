#pragma once
// The neighbours of the conversation screen. Any may be unset: the shared
// local store and chat store are used, the screen's own thresholds apply,
// and what the screen would ask of an absent neighbour is only logged.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/store/DirectoryLookup.h"
#include "chat/store/HistorySenders.h"
#include "conference/links/ConferenceLinks.h"

namespace lumoro {

class sqlBase;
class Storage;

struct ConversationLinks {
    // The local store of service messages (none: the shared one).
    sqlBase* store = nullptr;
    // The chat store keeping unsent input per conversation (none: the shared one).
    Storage* chatStorage = nullptr;
    std::shared_ptr<DirectoryLookup> directory;
    std::shared_ptr<HistorySenders> senders;
    ConferenceLinks conference;
    // The signed-in account's id, as a received message's "fromuserid"
    // names its sender (none: the local store's call id).
    std::function<std::optional<std::string>()> ownId;
    // The right pane going back (the screen's back button outside selection).
    std::function<void()> goBack;
    // A text the composer would send; the screen does not send yet.
    std::function<bool(const std::string& text)> sendText;
};

}  // namespace lumoro
