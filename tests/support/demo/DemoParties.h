#pragma once
// The parties behind the organisation's own numbers, so its calls reach
// someone: a conference bridge registered as the conference room number,
// which holds the calls of every caller of the room's host and guest codes
// at once (the registrar strips the code), and the ring groups' numbers
// routed by the registrar to every registered member.

#include <memory>
#include <string>

namespace testsupport {
class Baresip;
class Kamailio;
class OrganisationService;
}  // namespace testsupport

namespace demo {

inline constexpr char kConferenceRoomNumber[] = "4000";

struct Parties {
    std::unique_ptr<testsupport::Baresip> conferenceBridge;
    std::string error;  // what could not be started, for the terminal
    ~Parties();
};

// Needs the running registrar; the ring groups are those the organisation holds now.
std::unique_ptr<Parties> startParties(testsupport::Kamailio& kamailio, const testsupport::OrganisationService& organisation);

}  // namespace demo
