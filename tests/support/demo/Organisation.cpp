#include "Organisation.h"

#include "DemoParties.h"
#include "testsupport/ChatService.h"
#include "testsupport/OnvifCamera.h"
#include "testsupport/RtspSource.h"

namespace demo {

Organisation::Organisation(Options options) : options_(std::move(options)) {}

Organisation::~Organisation() = default;

std::vector<testsupport::OrganisationUser> Organisation::everyone() const {
    std::map<std::string, std::string> passwords = options_.passwords;
    std::vector<testsupport::OrganisationUser> made = users(passwords);
    made.push_back({kGuestName, "", kGuestPhone});
    for (auto& user : made) {
        const auto given = passwords.find(user.name);
        user.password = given != passwords.end() && !given->second.empty()
                            ? given->second
                            : testsupport::OrganisationService::randomPassword();
    }
    return made;
}

void Organisation::start() {
    testsupport::OrganisationRegistrar registrar;
    if (testsupport::Kamailio::available() && kamailio.start()) registrar = testsupport::OrganisationRegistrar::of(kamailio);
    organisation.emplace(service, everyone(), registrar);
    // Its users send documents of some tens of megabytes, past what a test service keeps by default.
    service.keepPartsUpTo(kLargestKeptDocument);
    seed(*organisation, service, options_.firstRun);
    if (!options_.groupsFile.empty()) organisation->chat().keepGroupsIn(options_.groupsFile);
    addParties();
    if (options_.camera) {
        camera_ = startCamera();
        if (!options_.pictureInBackground) camera_->awaitPicture();
    }
}

void Organisation::addParties() {
    // A started meeting's room calls its owner in and answers with the conference engine's test picture.
    if (!options_.meetingEngine.empty() && hasRegistrar())
        organisation->bridgeMeetings({options_.meetingEngine, "", true});
    meetingKey = organisation->addMeetingKey(kColleagues[0].phone, "Weekly", kMeetingKey);
    // A meeting joined from the login window signs in as the guest.
    organisation->setGuestAccounts({kGuestPhone});
    // A key nobody made reaches no room: the join is refused with the service's message.
    organisation->refuseUnknownMeetingKeys();
    // The conference room's bridge and the ring groups' routes.
    parties_ = startParties(kamailio, *organisation);
}

std::string Organisation::partiesError() const { return parties_ ? parties_->error : "not started"; }

plat::Value Organisation::settings() const {
    plat::Value made = organisation->settings();
    if (camera_) pointAt(*camera_, made);
    // The conference header's dial-in line names the number the demo's bridge answers.
    made["conference.dialInNumber"] = kConferenceRoomNumber;
    return made;
}

}  // namespace demo
