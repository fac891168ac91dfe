#pragma once
// A broadcast list's behaviour: changing its members (each change stored),
// its recipients for a broadcast request, its titles and member line, and
// its dialog.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "schema/Schema.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

// Appends the ids not yet members, in order, stores the list, and posts
// BROADCAST_UPDATE_TITLE {"broadcast"} when the list has no title (its shown
// name counts the members).
void addParticipants(const std::shared_ptr<TL_broadcast>& broadcast, const std::vector<int32_t>& userIds);
// Removes the member and stores the list; posts nothing.
void removeParticipant(const std::shared_ptr<TL_broadcast>& broadcast, int32_t userId);

// The members known to the users cache, as named in a request, in order.
std::vector<std::shared_ptr<SVInputUser>> inputContacts(const TL_broadcast& broadcast);

// The member-count text ("Broadcast.participantTitle" below 2 members,
// "Broadcast.participantsTitle" from 2, filled with the count).
std::string partString(const TL_broadcast& broadcast);

// Titles (the title, or partString when it is empty) of dialog rows and of
// the title bar, built anew on every call and kept on the list; the plain
// chat-information title.
std::shared_ptr<OVMutableAttributedString> dialogTitle(const std::shared_ptr<TL_broadcast>& broadcast);
std::shared_ptr<OVMutableAttributedString> titleForMessage(const std::shared_ptr<TL_broadcast>& broadcast);
std::shared_ptr<OVMutableAttributedString> titleForChatInfo(const TL_broadcast& broadcast);
std::shared_ptr<OVMutableAttributedString> getDIALOGTITLE(const std::shared_ptr<TL_broadcast>& broadcast);
std::shared_ptr<OVMutableAttributedString> getTITLEFORMESSAGE(const std::shared_ptr<TL_broadcast>& broadcast);

// The known members' first names (else last names) joined with ", ".
std::shared_ptr<OVMutableAttributedString> statusForMessagesHeaderView(const TL_broadcast& broadcast);
std::shared_ptr<OVMutableAttributedString> statusAttributedString(const TL_broadcast& broadcast);

// The list's dialog: the dialogs cache's, else the chat store's (then added
// to the cache); null when neither has one.
std::shared_ptr<TL_conversation> conversation(const TL_broadcast& broadcast);

}  // namespace lumoro
