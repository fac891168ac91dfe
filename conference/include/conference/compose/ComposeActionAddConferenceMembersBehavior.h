#pragma once
// The compose flow that adds directory users to an existing conference: the
// picker leaves out the current members (the filter) and lets the user pick
// up to 199 minus the member count; done adds the picked users in front of
// the members, saves the conference with the service, invites every
// service member but the user, posts CONFERENCE_STATUS and returns to the
// previous screen 0.2 seconds later. A failed save invites nobody and posts
// nothing, but the picker still closes. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "conference/compose/ComposeAction.h"
#include "conference/links/ConferenceLinks.h"
#include "conference/lumConference.h"

namespace lumoro {

class ComposeActionAddConferenceMembersBehavior : public ComposeActionBehavior {
public:
    static constexpr size_t kMemberLimit = 199;
    static constexpr double kReturnDelaySeconds = 0.2;

    ComposeActionAddConferenceMembersBehavior(ComposeAction& action, ConferenceLinks links, lumConferencePtr conference,
                                              std::vector<std::string> filter);

    const lumConferencePtr& conf() const { return conference_; }
    // The member ids the picker must not offer.
    const std::vector<std::string>& filter() const { return filter_; }

    size_t limit() const override;
    std::string doneTitle() const override;
    plat::AttributedString centerTitle() const override;
    void composeDidDone() override;

    void addMembersToChat(const std::vector<SelectUserItemPtr>& rows, const lumConferencePtr& conference);
    static void inviteMemberToConference(const lumConference& conference);

private:
    ConferenceLinks links_;
    lumConferencePtr conference_;
    std::vector<std::string> filter_;
};

}  // namespace lumoro
