/*
 * Gives each kind of row item its hash: header and bottom use a fixed word, so two headers hash
 * alike, while a participant uses its user's id.
 */
#include <cstdlib>
#include <functional>
#include <string>

#include "conference/detail/ConferenceBottomItem.h"
#include "conference/detail/ConferenceHeaderItem.h"
#include "conference/detail/ConferenceParticipantItem.h"

namespace lumoro {

ConferenceParticipantItem::ConferenceParticipantItem(const lumConferenceMember& member, ConferenceDirectory* directory)
    : user_(conferenceUserInfo(directory, member.lumUserId.value_or(""))) {}

ConferenceParticipantItem::ConferenceParticipantItem(std::optional<ConferenceDirectoryUser> user)
    : user_(std::move(user)) {}

uint64_t ConferenceParticipantItem::hash() {
    if (!user_) return 0;
    // An id of "1024" gives 1024. Text that does not begin with a number gives 0, the same as an
    // item without a user.
    return static_cast<uint64_t>(std::strtoll(user_->lumUserId.c_str(), nullptr, 10));
}

uint64_t ConferenceHeaderItem::hash() { return std::hash<std::string>()("header"); }

uint64_t ConferenceBottomItem::hash() { return std::hash<std::string>()("bottom"); }

}  // namespace lumoro
