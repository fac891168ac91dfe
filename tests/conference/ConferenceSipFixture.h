#pragma once
// The conference tests that need the telephony service signed in: kamailio
// as registrar and proxy, the test's telephony service registered there as
// the user, an HTTPS test service as the instant-messaging host, and SIPp
// registered at kamailio under a conference number to answer as the room.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConferenceTestSupport.h"
#include "testsupport/Kamailio.h"
#include "testsupport/Sipp.h"

namespace conftest {

// One instant message the service was asked to deliver.
struct SentMessage {
    std::string target;  // "group_uuid" of the post
    std::string text;    // the decoded message JSON
    int type = -1;       // its "msg_type"
    std::string notice;  // the "value" of a presence notice
};

class ConferenceSipTest : public ConferenceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // SIPp registered at kamailio as `user`, answering one call (INFO and BYE
    // answered too, or the room's own `scenario` of the test data); every
    // message it sees goes to its trace.
    void startRoom(const std::string& user, const std::string& scenario = "conference-room.xml");
    std::string roomTrace() const;
    // Pumps until the room's trace holds `fragment` `count` times.
    bool roomSaw(const std::string& fragment, size_t count = 1, double seconds = 15) const;
    std::vector<SentMessage> sentMessages() const;

    testsupport::Kamailio kamailio;
    testsupport::TestService messaging{testsupport::TestService::Scheme::Https};
    testsupport::TempDir traces;
    std::unique_ptr<testsupport::Sipp> room;
};

}  // namespace conftest
