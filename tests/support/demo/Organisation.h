#pragma once
// The demo's organisation, whole: kamailio as the registrar, the loopback
// service seeded as DemoOrganisation.h describes, alice's meeting key, the
// meeting rooms, the guest account a meeting join from the login window is
// handed, and the ONVIF camera. `lumoro_demo` (scripts/run --demo) and the
// journeys (tests/journeys, WalkOrganisation) both start it here, so a flow
// that works in one works in the other.
//
//   demo::Organisation walk({.passwords = {{"alice", "alice-pw"}}, .firstRun = true});
//   walk.start();
//   home.setting(plat::writeJson(walk.settings()));

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "DemoOrganisation.h"
#include "platform/core/Value.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestService.h"

namespace demo {

struct Parties;

// The guest account a meeting's key hands out; in no directory.
inline constexpr char kGuestName[] = "guest-1";
inline constexpr char kGuestPhone[] = "7990000001";
// Alice's meeting key, the same in every run: her panel keeps the key it last showed.
inline constexpr char kMeetingKey[] = "812345678";

class Organisation {
public:
    // The largest document its file store keeps (a larger one is taken and recorded, not kept).
    static constexpr uint64_t kLargestKeptDocument = 128ull << 20;
    struct Options {
        // By sign-in name (the guest's too); a user left out gets a new random one.
        std::map<std::string, std::string> passwords;
        // Carol's greeting in the walking group and her conference invitation wait for their addressees.
        bool firstRun = true;
        // The conference engine peer that answers in a started meeting's room; empty: none.
        std::filesystem::path meetingEngine;
        // The ONVIF camera in front of a live RTSP picture (when GStreamer's RTSP server is installed).
        bool camera = true;
        // `start` returns before the camera's picture answers (the demo, whose
        // user opens the camera later); otherwise it waits for it, as a test needs.
        bool pictureInBackground = false;
        // Where the groups made in the service are kept from one run to the next; empty: nowhere.
        std::filesystem::path groupsFile;
    };

    explicit Organisation(Options options);
    ~Organisation();
    Organisation(const Organisation&) = delete;
    Organisation& operator=(const Organisation&) = delete;

    // Kamailio first: without it signing in works and SIP registration does
    // not (`hasRegistrar` tells, kamailio.error() why); then the service and
    // everyone in it.
    void start();
    bool hasRegistrar() { return kamailio.running(); }
    // What a client's user defaults hold to work in this organisation: the
    // service, and the discovery that finds the camera.
    plat::Value settings() const;
    // Why the camera is missing, empty when it runs.
    std::string cameraError() const { return camera_ ? camera_->error : "not asked for"; }
    // What of the conference bridge and the ring groups' routes could not be started, empty when all runs.
    std::string partiesError() const;
    const Camera* camera() const { return camera_.get(); }

    testsupport::Kamailio kamailio;
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::optional<testsupport::OrganisationService> organisation;
    std::string meetingKey;

private:
    std::vector<testsupport::OrganisationUser> everyone() const;
    // The parties beside the seeded users: each flow's counterpart that is
    // no colleague (the meeting rooms, the guest account); a new one goes here.
    void addParties();

    Options options_;
    std::unique_ptr<Parties> parties_;
    std::unique_ptr<Camera> camera_;
};

}  // namespace demo
