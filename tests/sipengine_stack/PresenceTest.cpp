// Buddies: SUBSCRIBE and NOTIFY with PIDF between two user agents through kamailio.

#include <gtest/gtest.h>

#include "StackPeer.h"
#include "testsupport/Kamailio.h"

using namespace stacktest;

namespace {

TEST(PresenceTest, BuddyFollowsTheOtherSidesStatus) {
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    StackPeer alice, bob;
    // Each side is registered before the other starts, so kamailio already knows where to find
    // alice when bob subscribes to her.
    for (auto* peer : {&alice, &bob}) {
        ASSERT_EQ(peer->start(), kSuccess);
        ASSERT_EQ(peer->endpoint.accAdd(accountAt(kamailio, peer == &alice ? "alice" : "bob"), nullptr), kSuccess);
        ASSERT_TRUE(peer->waitFor([&] { return !peer->registrations.empty(); }));
    }
    // Set before bob subscribes, so the first state he gets already holds the status and note
    // checked below.
    ASSERT_EQ(alice.endpoint.setOnlineStatus(0, true, "at my desk"), kSuccess);
    int buddy = -1;
    ASSERT_EQ(bob.endpoint.buddyAdd(0, "sip:alice@" + kamailio.domain(), true, &buddy), kSuccess);
    ASSERT_TRUE(bob.waitFor([&] { return !bob.buddyStates.empty(); })) << kamailio.log();
    EXPECT_EQ(bob.buddyStates.back().status, BuddyStatus::Online);
    EXPECT_EQ(bob.buddyStates.back().note, "at my desk");
    EXPECT_TRUE(bob.buddyStates.back().subscriptionActive);

    ASSERT_EQ(alice.endpoint.setOnlineStatus(0, false, "away & busy"), kSuccess);
    // back() is valid here because the list was seen non-empty above and is never cleared by the
    // test.
    ASSERT_TRUE(bob.waitFor([&] { return bob.buddyStates.back().status == BuddyStatus::Offline; }));
    // The ampersand has to be escaped in the PIDF XML and restored on the other side; the note
    // must come out as it went in.
    EXPECT_EQ(bob.buddyStates.back().note, "away & busy");
    BuddyState state;
    ASSERT_EQ(bob.endpoint.buddyGetInfo(buddy, &state), kSuccess);
    EXPECT_EQ(state.status, BuddyStatus::Offline);
    EXPECT_EQ(bob.endpoint.buddyDel(buddy), kSuccess);
    // A deleted buddy's id is no longer valid, so the lookup fails instead of returning the last
    // known state.
    EXPECT_EQ(bob.endpoint.buddyGetInfo(buddy, &state), kInvalidArgument);
    // A line break inside the URI would let the text after it become a header of its own in the
    // SUBSCRIBE, so the URI is refused before anything is sent.
    EXPECT_EQ(bob.endpoint.buddyAdd(0, "sip:x@y\r\nX: 1", true, &buddy), kInvalidArgument);
}

TEST(PresenceTest, SubscriptionToAnUnknownUserEndsWithItsStatus) {
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    StackPeer bob;
    ASSERT_EQ(bob.start(), kSuccess);
    AccountConfig account;
    account.idUri = "sip:bob@" + kamailio.domain();
    // Only a proxy is set and no registrar, so there is no registration to wait for; the SUBSCRIBE
    // goes to kamailio through the proxy.
    account.proxyUri = kamailio.proxy("udp");
    ASSERT_EQ(bob.endpoint.accAdd(account, nullptr), kSuccess);
    ASSERT_EQ(bob.endpoint.buddyAdd(0, "sip:nobody@" + kamailio.domain(), true, nullptr), kSuccess);
    ASSERT_TRUE(bob.waitFor([&] { return !bob.buddyStates.empty(); }));
    // The refusal still arrives as a buddy state: it keeps the SIP status and marks the
    // subscription as ended.
    EXPECT_EQ(bob.buddyStates.back().lastStatus, 404);
    EXPECT_FALSE(bob.buddyStates.back().subscriptionActive);
}

}  // namespace
