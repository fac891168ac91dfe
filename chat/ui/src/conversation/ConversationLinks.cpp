/*
 * Holds the links through which a conversation reaches the rest of the program, and reports which
 * of them are unset. The constructor takes some; goBack, the show callbacks, closeAllPopovers and
 * connection are not among its arguments.
 */
#include "chat/ui/conversation/ConversationLinks.h"

#include "chat/ui/conversation/ConversationCalls.h"

namespace lumoro {

ConversationLinks::ConversationLinks(std::shared_ptr<DirectoryLookup> directory, std::shared_ptr<HistorySenders> senders,
                                     ConferenceLinks conference, phoneCallCenter* telephony, GroupInfo groupInfo,
                                     std::shared_ptr<ConversationCalls> calls)
    : directory(std::move(directory)),
      senders(std::move(senders)),
      conference(std::move(conference)),
      telephony(telephony),
      groupInfo(std::move(groupInfo)),
      calls(std::move(calls)) {}

ConversationLinks ConversationLinks::unlinked() {
    // The conference part is a value, so it brings its own unlinked form where the other arguments
    // are null.
    return {nullptr, nullptr, ConferenceLinks::unlinked(), nullptr, nullptr, nullptr};
}

UnsetLinks ConversationLinks::missing() const {
    UnsetLinks unset;
    // A new link needs a line here too, or its absence goes unreported.
    noteUnset(unset, "ConversationLinks.directory", directory);
    noteUnset(unset, "ConversationLinks.senders", senders);
    noteUnset(unset, conference.missing(), "ConversationLinks.conference");
    noteUnset(unset, "ConversationLinks.goBack", goBack);
    noteUnset(unset, "ConversationLinks.showForwardPanel", showForwardPanel);
    noteUnset(unset, "ConversationLinks.telephony", telephony);
    noteUnset(unset, "ConversationLinks.groupInfo", groupInfo);
    noteUnset(unset, "ConversationLinks.showUserInfo", showUserInfo);
    noteUnset(unset, "ConversationLinks.showChatInfo", showChatInfo);
    noteUnset(unset, "ConversationLinks.showBroadcastInfo", showBroadcastInfo);
    noteUnset(unset, "ConversationLinks.closeAllPopovers", closeAllPopovers);
    noteUnset(unset, "ConversationLinks.showNotSelected", showNotSelected);
    noteUnset(unset, "ConversationLinks.calls", calls);
    noteUnset(unset, "ConversationLinks.connection", connection);
    // A null calls is already noted by name above; a present one adds the gaps it finds in itself.
    if (calls) noteUnset(unset, calls->missing());
    return unset;
}

}  // namespace lumoro
