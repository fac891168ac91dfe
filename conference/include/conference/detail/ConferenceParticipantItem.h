#pragma once
// The row item of one member in the conference detail screen's list: the
// member's directory user (none for an id the directory does not know and
// that is no service id or extension), its muted state as far as this
// screen knows, and the screen that owns the list. Its hash is the member
// id's integer value, so the list holds one entry per member id.

#include <memory>
#include <optional>
#include <string>

#include "conference/links/ConferenceDirectory.h"
#include "conference/lumConferenceMember.h"
#include "uikit/lists/OVRowItem.h"

namespace lumoro {

class ConferenceMainUIViewController;

class ConferenceParticipantItem : public OVRowItem {
public:
    // The member's directory user is looked up now (`directory` may be null).
    ConferenceParticipantItem(const lumConferenceMember& member, ConferenceDirectory* directory);
    explicit ConferenceParticipantItem(std::optional<ConferenceDirectoryUser> user);

    const std::optional<ConferenceDirectoryUser>& user() const { return user_; }
    // The id the service knows the member by; empty without a user.
    std::string memberId() const { return user_ ? user_->lumUserId : std::string(); }

    bool mIsMuted = false;
    bool isBlocking = false;
    bool isCanKicked = false;

    // The screen that owns the list; not owned.
    std::shared_ptr<ConferenceMainUIViewController> viewController() const { return viewController_.lock(); }
    void setViewController(const std::weak_ptr<ConferenceMainUIViewController>& controller) {
        viewController_ = controller;
    }

    uint64_t hash() override;

private:
    std::optional<ConferenceDirectoryUser> user_;
    std::weak_ptr<ConferenceMainUIViewController> viewController_;
};

}  // namespace lumoro
