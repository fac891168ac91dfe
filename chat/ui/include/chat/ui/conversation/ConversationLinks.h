#pragma once
// The neighbours of the conversation screen. Any may be unset (null or empty): the shared
// local store and chat store are used, the screen's own thresholds apply,
// and what the screen would ask of an absent neighbour is only logged.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/store/DirectoryLookup.h"
#include "platform/core/Value.h"
#include "platform/ui/Image.h"
#include "chat/store/HistorySenders.h"
#include "conference/links/ConferenceLinks.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class ConnectionStateSource;
class ConversationCalls;
class businessCardUtils;
class SVChat;
class TL_conversation;
class lumRestfulAPI;
class phoneCallCenter;
class sqlBase;
class Storage;

// A question before pasted files go: its texts and the picture shown.
struct FileConfirmation {
    std::string message;
    std::string informative;
    plat::ImagePtr icon;
};

// The links the application always gives are the constructor's (a wiring
// that forgets one does not build); the right pane's own links are set by
// the pane on its copy. unlinked() is the screen with none of them.
struct ConversationLinks {
    using GroupInfo =
        std::function<void(const std::string& groupId, std::function<void(bool ok, const plat::Value& group)> reply)>;

    ConversationLinks(std::shared_ptr<DirectoryLookup> directory, std::shared_ptr<HistorySenders> senders,
                      ConferenceLinks conference, phoneCallCenter* telephony, GroupInfo groupInfo,
                      std::shared_ptr<ConversationCalls> calls);
    static ConversationLinks unlinked();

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
    // The right pane's forward panel for the picked messages of the conversation.
    std::function<void(const std::shared_ptr<TL_conversation>& source, unsigned long count)> showForwardPanel;
    // The right pane going back (the screen's back button outside selection).
    std::function<void()> goBack;
    // The own directory id that names the sender of group and conference
    // posts (none: the own id).
    std::function<std::string()> ownDirectoryId;
    // One-to-one texts go through the telephony service (none: they are
    // kept as failed, to be sent again); group and conference posts through
    // the REST service (none: the shared one).
    phoneCallCenter* telephony = nullptr;
    lumRestfulAPI* api = nullptr;
    // The card helper whose uploads carry files and pictures, and whose
    // folders keep them (none: the shared one).
    businessCardUtils* cards = nullptr;
    // Asks before pasted files go; `answer` with true sends (none: an alert
    // with Send and Cancel as a sheet on the main window).
    std::function<void(const FileConfirmation& confirmation, std::function<void(bool send)> answer)> confirmFiles;
    // The service's record of a group by its 32-character id, for the title
    // of a conversation known only by it (none: the title is left as it is).
    GroupInfo groupInfo;
    // The peer's information page: a chat user's with the conversation, or
    // a group chat's panel, a broadcast list's panel by the list's id; and
    // closing the main window's popovers first.
    std::function<void(int32_t userId, const std::shared_ptr<TL_conversation>& conversation)> showUserInfo;
    std::function<void(const std::shared_ptr<SVChat>& chat)> showChatInfo;
    std::function<void(int32_t broadcastId)> showBroadcastInfo;
    std::function<void()> closeAllPopovers;
    // The right pane's empty screen, once the conversation on screen was deleted.
    std::function<void()> showNotSelected;
    // The call items of a one-to-one service conversation (none: they are only logged).
    std::shared_ptr<ConversationCalls> calls;
    // What the phone's connection is doing, for the banner (none: the
    // banner tells "connected" at each opening and what calls set).
    std::shared_ptr<ConnectionStateSource> connection;

    // The links whose absence leaves work undone (not those with a shared default).
    UnsetLinks missing() const;
};

}  // namespace lumoro
