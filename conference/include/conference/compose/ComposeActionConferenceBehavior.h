#pragma once
// The compose flow that creates a conference. The member picker shows it
// with up to 199 picks; its done button pushes the creation screen, whose
// done button reserves a PBX room, fills a new conference record with the
// room, a random conference id and password and the picked members, saves
// it with its member list at the web conference store, stores the local
// row, opens the conversation and moves it to the top of the dialog list.
// No chat message goes to the members. Main thread only.

#include <memory>
#include <string>

#include "conference/ConferenceContext.h"
#include "conference/compose/ComposeAction.h"
#include "conference/links/ConferenceLinks.h"
#include "conference/lumConference.h"
#include "platform/core/Value.h"

namespace lumoro {

class ComposeActionConferenceBehavior : public ComposeActionBehavior {
public:
    static constexpr size_t kMemberLimit = 199;
    static constexpr const char* kDefaultName = "My Conference";
    static constexpr int kPasswordLength = 8;
    static constexpr uint32_t kConferenceIdRange = 1000000000;

    ComposeActionConferenceBehavior(ComposeAction& action, ConferenceLinks links);

    void composeDidCancel() override {}
    void composeDidDone() override;
    std::string doneTitle() const override;
    plat::AttributedString centerTitle() const override;
    size_t limit() const override { return kMemberLimit; }

    void createConference();

    // The record of the creation under way or last finished (none before the first).
    const lumConferencePtr& conference() const { return conference_; }

private:
    bool pickerShows() const;
    void endRequest() const;
    void reservationArrived(const plat::Value& reply);
    void saved(bool success);
    void openConversation();

    ConferenceLinks links_;
    lumConferencePtr conference_;
    // Bumped by every creation, so a late reply of an earlier one is ignored.
    uint64_t generation_ = 0;
};

}  // namespace lumoro
