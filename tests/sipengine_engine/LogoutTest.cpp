// Logout as the telephony service does it (teardownuac) against a real
// kamailio: the un-REGISTER answers the registrar's challenge with the
// account's own name, the binding goes, a call to the user fails at once at
// the registrar, and the next sign-in leaves exactly one binding. A
// registrar held up at the logout still sees the binding removed.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <thread>

#include "EngineRecorder.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "testsupport/Kamailio.h"
#include "testsupport/SilentSoundDevices.h"

using namespace lumoro;
using namespace enginetest;

namespace {

bool waitUntil(const std::function<bool()>& condition, double seconds = 15) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The digest user names of every REGISTER from `user` the registrar logged, in order.
std::vector<std::string> registerAuthNames(const testsupport::Kamailio& kamailio, const std::string& user) {
    std::vector<std::string> names;
    const std::regex line("REQ REGISTER [^\n]*from=sip:" + user + "@[^\n]* auth=\\[([^\\]\n]*)\\]");
    const std::string log = kamailio.log();
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

class LogoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kamailio_.start()) << kamailio_.error();
        EngineRecorder::shared().install();
        testsupport::useSilentSoundDevices();
        ASSERT_TRUE(far_.start("bob", kamailio_.domain(), kamailio_.registrar("udp"), kamailio_.proxy("udp"),
                               kamailio_.password()));
    }
    void TearDown() override {
        teardownuac();
        engine_set_sound_device_catalog({});
    }

    void signIn() {
        EngineRecorder::shared().clear();
        const std::string port = std::to_string(kamailio_.udpPort());
        ASSERT_EQ(setupuac(0, "alice", kamailio_.password().c_str(), kamailio_.domain().c_str(), "127.0.0.1", 1,
                           "alice", "UDP", port.c_str(), ""),
                  0);
        Event registration;
        ASSERT_TRUE(EngineRecorder::shared().waitFor("onRegisterStatus", 1, "200", &registration, 10))
            << kamailio_.log();
    }

    // The far end's call to alice: the final status it ends with.
    int callAliceFromFarEnd() {
        {
            std::lock_guard lock(far_.mutex);
            far_.events.clear();
        }
        int call = -1;
        EXPECT_EQ(far_.endpoint.callMake(far_.accountId, "sip:alice@" + kamailio_.domain(), {}, &call, 0), 0);
        int status = 0;
        far_.waitFor([&] {
            for (const auto& [id, event] : far_.events) {
                if (id == call && event.state == stack::InviteState::Disconnected) status = event.statusCode;
            }
            return status != 0;
        }, 10);
        return status;
    }

    testsupport::Kamailio kamailio_;
    FarEnd far_;
};

TEST_F(LogoutTest, UnregisterAnswersTheChallengeWithTheAccountsOwnName) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_EQ(kamailio_.bindings("alice").size(), 1u) << kamailio_.log();
    const size_t registersBefore = registerAuthNames(kamailio_, "alice").size();

    ASSERT_EQ(teardownuac(), 0);
    ASSERT_TRUE(waitUntil([&] { return kamailio_.bindings("alice").empty(); }))
        << "the binding stays after logout\n" << kamailio_.log();
    const std::vector<std::string> names = registerAuthNames(kamailio_, "alice");
    ASSERT_GT(names.size(), registersBefore);
    for (size_t i = registersBefore; i < names.size(); ++i) {
        // "<null>" is a REGISTER without credentials, the one the challenge answers.
        EXPECT_TRUE(names[i] == "alice" || names[i] == "<null>") << "un-REGISTER answered as \"" << names[i] << "\"";
    }

    // Nobody is registered as alice: the registrar refuses the call at once.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(callAliceFromFarEnd(), 404) << kamailio_.log();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_EQ(kamailio_.bindings("alice").size(), 1u) << kamailio_.log();
}

// The registrar is held up (stopped, as a loaded machine holds it) while
// alice logs out: its challenge to the un-REGISTER comes late, and is
// answered all the same before the logout ends, so the binding goes.
TEST_F(LogoutTest, HeldUpRegistrarStillSeesTheBindingRemoved) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_EQ(::kill(-kamailio_.pid(), SIGSTOP), 0);
    std::thread goOn([&] {
        // How long the registrar is held up, not a wait for an event.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::kill(-kamailio_.pid(), SIGCONT);
    });
    EXPECT_EQ(teardownuac(), 0);
    goOn.join();
    EXPECT_TRUE(waitUntil([&] { return kamailio_.bindings("alice").empty(); }))
        << "the binding stays after logout\n" << kamailio_.log();
}

}  // namespace
