#include "DemoParties.h"

#include "testsupport/Baresip.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"

namespace demo {

Parties::~Parties() = default;

namespace {

void routeRingGroups(testsupport::Kamailio& kamailio, const testsupport::OrganisationService& organisation,
                     std::string& error) {
    for (const plat::Value& group : organisation.ringGroups()) {
        const std::string number = group.value("call_ring_number", "");
        std::vector<std::string> members;
        if (group.contains("members") && group.at("members").is_array())
            for (const auto& member : group.at("members"))
                if (member.is_string()) members.push_back(member.get<std::string>());
        if (number.empty() || members.empty()) continue;
        if (!kamailio.setRingGroup(number, members)) error += "the ring group " + number + " is not routed; ";
    }
}

}  // namespace

std::unique_ptr<Parties> startParties(testsupport::Kamailio& kamailio, const testsupport::OrganisationService& organisation) {
    auto parties = std::make_unique<Parties>();
    if (!kamailio.running()) {
        parties->error = "no registrar: nobody is behind the conference room and ring group numbers";
        return parties;
    }
    routeRingGroups(kamailio, organisation, parties->error);
    if (!testsupport::Baresip::available()) {
        parties->error += "baresip is not installed: the conference room number answers nobody";
        return parties;
    }
    auto bridge = std::make_unique<testsupport::Baresip>(testsupport::Baresip::Options{
        .user = kConferenceRoomNumber, .registrar = kamailio.registrar("udp"), .domain = kamailio.domain(),
        .password = kamailio.password()});
    if (bridge->start()) parties->conferenceBridge = std::move(bridge);
    else parties->error += "the conference bridge did not start: " + bridge->error();
    return parties;
}

}  // namespace demo
