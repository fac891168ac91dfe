// STUN NAT type detection against a real STUN server on loopback, and the
// "X-nat" header it puts on REGISTER.

#include <gtest/gtest.h>

#include "StackPeer.h"
#include "sipengine/stack/NatTypeStore.h"
#include "testsupport/Coturn.h"
#include "testsupport/FreePorts.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"

using namespace stacktest;

namespace {

// coturn as a plain STUN server on 127.0.0.1 and 127.0.0.2 (loopback has
// the whole 127/8), so CHANGE-REQUEST can be answered from another address.
class StunServer : public testsupport::Coturn {
public:
    StunServer() : Coturn({.mode = Mode::StunOnly, .alternateAddress = true}) {}
};

class NatTest : public ::testing::Test {
protected:
    // The NAT type lives in one store for the whole process, so a type left by an earlier test
    // would show up in the X-nat header of the next one. It is cleared before and after each test
    // here. A fatal failure in SetUp keeps the test body from running, so a machine without coturn
    // fails with this message instead of a timeout.
    void SetUp() override {
        NatTypeStore::shared().reset();
        ASSERT_TRUE(testsupport::Coturn::available()) << "coturn is not installed";
    }
    void TearDown() override { NatTypeStore::shared().reset(); }
};

TEST_F(NatTest, OpenAddressIsDetectedAndStored) {
    StunServer stun;
    ASSERT_TRUE(stun.start()) << stun.error();
    StackPeer peer;
    ASSERT_EQ(peer.start(), kSuccess);
    // kSuccess only says the detection has begun. The outcome arrives later as an entry in
    // natResults, hence the wait of up to 10 s.
    ASSERT_EQ(peer.endpoint.detectNat(stun.address()), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.natResults.empty(); }, 10));
    const NatResult result = peer.natResults.front();
    EXPECT_EQ(result.type, int(NatType::Open));
    EXPECT_EQ(result.name, "Open");
    // The stored number is checked as a literal because it goes out on the wire: the header text
    // is number, space, name.
    EXPECT_EQ(result.storedType, 2);
    EXPECT_EQ(NatTypeStore::shared().type(), 2);
    EXPECT_EQ(NatTypeStore::shared().headerValue(), "2 Open");
}

TEST_F(NatTest, SilentServerMeansBlocked) {
    StackPeer peer;
    ASSERT_EQ(peer.start(), kSuccess);
    // Nothing listens on the port just found free, so no answer comes. The call still succeeds,
    // and the silence is reported later as the type Blocked.
    ASSERT_EQ(peer.endpoint.detectNat("127.0.0.1:" + std::to_string(testsupport::freeUdpPort())), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.natResults.empty(); }, 10));
    EXPECT_EQ(peer.natResults.front().type, int(NatType::Blocked));
    EXPECT_EQ(NatTypeStore::shared().name(), "Blocked");
    // Text that is no server address is refused by the call itself, unlike a silent server, which
    // becomes a result.
    EXPECT_EQ(peer.endpoint.detectNat("no such server"), kInvalidArgument);
}

TEST_F(NatTest, StoreCutsLongNames) {
    // 150 characters are cut to 99. The header value is then "6 " plus the name, 2 + 99 = 101
    // characters.
    NatTypeStore::shared().set(6, std::string(150, 'n'));
    EXPECT_EQ(NatTypeStore::shared().name().size(), 99u);
    EXPECT_EQ(NatTypeStore::shared().headerValue().size(), 101u);
}

TEST_F(NatTest, RegisterCarriesXNatOnlyOnceATypeIsKnown) {
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    StunServer stun;
    ASSERT_TRUE(stun.start()) << stun.error();
    StackPeer peer;
    ASSERT_EQ(peer.start(), kSuccess);
    AccountConfig account;
    account.idUri = "sip:alice@" + kamailio.domain();
    account.registrarUri = kamailio.registrar("udp");
    account.password = kamailio.password();
    account.regHeaders = {{"X-Test", "keep"}};
    int first = -1;
    ASSERT_EQ(peer.endpoint.accAdd(account, &first), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); }));
    // The log writes a missing header as <null>. The store was reset in SetUp, so neither REGISTER
    // has an X-nat yet.
    ASSERT_EQ(kamailio.countInLog("X-nat=[<null>] X-Test=[keep]"), 2u) << kamailio.log();  // challenge + retry

    ASSERT_EQ(peer.endpoint.detectNat(stun.address()), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.natResults.empty(); }, 10));
    // An ordinary refresh keeps the headers its registration was made with.
    ASSERT_EQ(peer.endpoint.accSetRegistration(first, true, 0), kSuccess);
    ASSERT_TRUE(kamailio.waitForLog("X-nat=[<null>] X-Test=[keep]", 3, 4));
    // The refresh has to be finished before the next is forced, as the list's size tells the
    // rounds apart: 1 after accAdd, 2 here, 3 after the forced refresh.
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 2; }));
    // A forced refresh sends the fresh type and nothing else.
    ASSERT_EQ(peer.endpoint.accSetRegistration(first, true, 1), kSuccess);
    EXPECT_TRUE(kamailio.waitForLog("REQ REGISTER proto=udp from=sip:alice@lumoro.test ruri=" +
                                        kamailio.registrar("udp") + " X-nat=[2 Open] X-Test=[<null>]",
                                    3)) << kamailio.log();
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 3; }));
    // A registration made after detection carries it with its own headers.
    account.idUri = "sip:bob@" + kamailio.domain();
    // The config still holds regHeaders from above, so bob's REGISTER shows X-Test beside X-nat.
    ASSERT_EQ(peer.endpoint.accAdd(account, nullptr), kSuccess);
    EXPECT_TRUE(kamailio.waitForLog("from=sip:bob@lumoro.test ruri=" + kamailio.registrar("udp") +
                                        " X-nat=[2 Open] X-Test=[keep]", 3));
    // Counts successes and not entries, so a failed attempt cannot stand in for one: alice's
    // registration, her two refreshes and bob's make 4.
    ASSERT_TRUE(peer.waitFor([&] {
        int ok = 0;
        for (const auto& info : peer.registrations) ok += info.statusCode == 200 ? 1 : 0;
        return ok >= 4;
    }));
}

}  // namespace
