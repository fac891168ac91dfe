// The SDP reader and the signalling-only media handler's offers and answers,
// and how an incoming offer sets the audio path.

#include <gtest/gtest.h>

#include "ScriptedMedia.h"
#include "StackPeer.h"
#include "sipengine/stack/MediaSwitches.h"
#include "sipengine/stack/SdpText.h"

using namespace stacktest;

namespace {

// The ufrag stands before the first m= line and so holds for the whole session, while the pwd
// belongs to the audio line alone. Audio therefore has both credentials and uses ICE; video has
// only the ufrag and does not.
TEST(SdpTextTest, IceCredentialsCountAtSessionOrLineLevel) {
    const std::string split = "v=0\r\na=ice-ufrag:abcd\r\nm=audio 4000 RTP/AVP 0\r\na=ice-pwd:secretsecret\r\n"
                              "m=video 4002 RTP/AVP 96\r\n";
    const auto sdp = SdpText::parse(split);
    ASSERT_EQ(sdp.media.size(), 2u);
    EXPECT_TRUE(sdp.usesIce(sdp.media[0]));
    EXPECT_FALSE(sdp.usesIce(sdp.media[1]));
    // Bare newlines end lines as well as CRLF does, and a ufrag without a pwd is not ICE. Payload
    // type 8 is static, so it has its encoding name without an rtpmap line.
    const auto none = SdpText::parse("v=0\nm=audio 4000 RTP/AVP 8\na=ice-ufrag:x\n");
    EXPECT_FALSE(none.usesIce(none.media[0]));
    EXPECT_EQ(none.media[0].encodingOf("8"), "PCMA");
    EXPECT_FALSE(SdpText::parse("garbage\r\nm=\r\n").valid());
}

// Parameter names match whatever their case, and the space after a semicolon is dropped. A value
// is cut off at the first equals sign only, so the "==" that ends aM44gA== stays part of it.
TEST(SdpTextTest, FormatParametersAreReadPerPayloadType) {
    const auto sdp = SdpText::parse(
        "v=0\r\nm=video 4002 RTP/AVP 96 97\r\na=rtpmap:96 H264/90000\r\n"
        "a=fmtp:96 packetization-mode=1; Sprop-Parameter-Sets=Z0IAHqtA,aM44gA==;profile-level-id=42001e\r\n"
        "a=fmtp:97 profile-level-id=640028\r\n");
    ASSERT_EQ(sdp.media.size(), 1u);
    const auto& line = sdp.media[0];
    EXPECT_EQ(line.formatParameter("96", "sprop-parameter-sets"), "Z0IAHqtA,aM44gA==");
    EXPECT_EQ(line.formatParameter("96", "profile-level-id"), "42001e");
    EXPECT_EQ(line.formatParameter("97", "profile-level-id"), "640028");
    EXPECT_EQ(line.formatParameter("97", "sprop-parameter-sets"), "");
    EXPECT_EQ(line.formatParameter("9", "profile-level-id"), "");  // no fmtp of its own
    // Broken fmtp lines must read as having no value: one has no parameters, the other has empty
    // pieces, an equals sign without a name, and x without a value.
    EXPECT_EQ(SdpText::parse("v=0\r\nm=video 4 RTP/AVP 96\r\na=fmtp:96\r\na=fmtp:96 ;;=;x\r\n")
                  .media[0].formatParameter("96", "x"), "");
}

// Runs of blanks count as one separator and a trailing blank adds no empty format. The second c=
// line follows an m= line, so it belongs to that media and must not replace the session's
// 10.0.0.1. A video line with port 0 and no formats is still kept, as its place in the list
// matters.
TEST(SdpTextTest, MediaAndConnectionLinesSplitOnSpacesAndTabs) {
    const auto sdp = SdpText::parse("v=0\r\nc=IN  IP4\t10.0.0.1\r\nm=audio\t4000  RTP/AVP 0 8 \r\n"
                                    "m=text 5\r\nm=video 0 RTP/AVP\r\nc=IN IP4 10.0.0.2\r\n");
    EXPECT_EQ(sdp.connectionAddress, "10.0.0.1");
    ASSERT_EQ(sdp.media.size(), 2u);  // "m=text 5" has no protocol
    EXPECT_EQ(sdp.media[0].type, "audio");
    EXPECT_EQ(sdp.media[0].port, 4000);
    EXPECT_EQ(sdp.media[0].proto, "RTP/AVP");
    EXPECT_EQ(sdp.media[0].formats, (std::vector<std::string>{"0", "8"}));
    EXPECT_EQ(sdp.media[1].port, 0);
    EXPECT_TRUE(sdp.media[1].formats.empty());
}

TEST(SignallingOnlyMediaTest, AnswersFromAnOfferAlreadyReadAndTracksOpenLines) {
    auto media = makeSignallingOnlyMediaHandler();
    const std::string offerText = "v=0\r\nm=audio 4000 RTP/AVP 0 101\r\na=rtpmap:101 telephone-event/8000\r\n"
                                  "m=video 4002 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=content:main\r\n";
    MediaRequest fromText;
    fromText.purpose = SdpPurpose::InitialAnswer;
    fromText.remoteSdp = offerText;
    const std::string expected = media->localMedia(fromText).text;
    const SdpText offer = SdpText::parse(offerText);
    MediaRequest fromParsed = fromText;
    // The request holds only a pointer to the parsed offer, so offer has to live until localMedia
    // returns.
    fromParsed.remoteOffer = &offer;
    const MediaSections reply = media->localMedia(fromParsed);
    EXPECT_EQ(reply.status, 0);
    const auto answered = SdpText::parse(reply.text);
    ASSERT_EQ(answered.media.size(), 2u);
    EXPECT_EQ(answered.media[0].formats, (std::vector<std::string>{"0", "101"}));
    EXPECT_EQ(answered.media[1].attribute("content"), "main");
    // Same answer apart from the ports, which every answer takes anew.
    const auto fromTextAnswer = SdpText::parse(expected);
    ASSERT_EQ(fromTextAnswer.media.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fromTextAnswer.media[i].formats, answered.media[i].formats);
        EXPECT_EQ(fromTextAnswer.media[i].attributes, answered.media[i].attributes);
    }

    // The peer's SDP has both lines open in both updates, so the difference comes from our own.
    // Here audio has port 20000 and video port 0: digits can be sent, a key frame cannot be
    // requested.
    media->mediaUpdate(7, "v=0\r\nm=audio 20000 RTP/AVP 0\r\nm=video 0 RTP/AVP 96\r\n", offerText, true);
    EXPECT_EQ(media->sendDtmf(7, "1"), kSuccess);
    EXPECT_FALSE(media->requestKeyFrame(7));
    // The second update for call 7 swaps the open line, and the order of the lines too. Video is
    // now found open although it comes first, and the audio state of the first update must not
    // linger.
    media->mediaUpdate(7, "m=video 20002 RTP/AVP 96\nm=audio 0 RTP/AVP 0\n", offerText, false);
    EXPECT_TRUE(media->requestKeyFrame(7));
    EXPECT_EQ(media->sendDtmf(7, "1"), kInvalidOperation);
}

// With videoCount 2 the offer has three lines: audio, then the main video, then the slides.
TEST(SignallingOnlyMediaTest, AnswersEachOfferedLineAndRefusesWithoutCommonAudio) {
    auto media = makeSignallingOnlyMediaHandler();
    MediaRequest offer;
    offer.purpose = SdpPurpose::InitialOffer;
    offer.videoCount = 2;
    const MediaSections ours = media->localMedia(offer);
    const auto offered = SdpText::parse("v=0\r\n" + ours.text);
    ASSERT_EQ(offered.media.size(), 3u);
    EXPECT_EQ(offered.media[1].attribute("content"), "main");
    EXPECT_EQ(offered.media[2].attribute("content"), "slides");

    MediaRequest answer;
    answer.purpose = SdpPurpose::InitialAnswer;
    // Of the audio formats 18 8 only 8 is shared, so G729 drops out of the answer. The direction
    // is mirrored: what the peer only sends, we only receive.
    answer.remoteSdp = "v=0\r\nm=audio 4000 RTP/AVP 18 8\r\na=rtpmap:18 G729/8000\r\na=sendonly\r\n"
                       "m=video 4002 RTP/AVP 97\r\na=rtpmap:97 VP8/90000\r\n";
    const MediaSections reply = media->localMedia(answer);
    EXPECT_EQ(reply.status, 0);
    const auto answered = SdpText::parse("v=0\r\n" + reply.text);
    ASSERT_EQ(answered.media.size(), 2u);
    EXPECT_EQ(answered.media[0].formats, std::vector<std::string>{"8"});
    EXPECT_EQ(answered.media[0].direction(), "recvonly");
    EXPECT_EQ(answered.media[1].port, 0);  // no H.264: line refused, kept in place

    // With G729 as the sole audio format nothing is left to answer with, so the request ends in
    // status 415, unlike the refused video line above, which only gets port 0.
    answer.remoteSdp = "v=0\r\nm=audio 4000 RTP/AVP 18\r\na=rtpmap:18 G729/8000\r\n";
    EXPECT_EQ(media->localMedia(answer).status, 415);
}

TEST(AudioPathTest, IncomingOfferWithIceCredentialsSwitchesAudioToPeerToPeer) {
    auto probe = std::make_shared<MediaProbe>();
    StackPeer alice, bob;
    ASSERT_EQ(alice.start({transportOf(Transport::Udp)}, std::make_unique<ScriptedMedia>(probe)), kSuccess);
    ASSERT_EQ(bob.start(), kSuccess);
    AccountConfig account;
    account.idUri = "sip:alice@127.0.0.1";
    ASSERT_EQ(alice.endpoint.accAdd(account, nullptr), kSuccess);
    account.idUri = "sip:bob@127.0.0.1";
    ASSERT_EQ(bob.endpoint.accAdd(account, nullptr), kSuccess);
    // Bob turns each call down at once with 486, so the calls end by themselves and nothing but
    // the offer can set the switches. The handler is in place before the first call, since the
    // stack thread reads it without a lock.
    bob.onIncoming = [](StackPeer& self, const IncomingCall& call) { self.endpoint.callAnswer(call.callId, 486); };
    const std::string uri = "sip:bob@127.0.0.1:" + std::to_string(bob.endpoint.localPort(Transport::Udp));

    // The switches are reached through static functions, so both peers in this process share them.
    // Clearing this one first means that a 1 read later comes from the call.
    MediaSwitches::audioP2p() = 0;
    probe->initialOffer = "m=audio 4000 RTP/AVP 0\r\na=ice-ufrag:abcd\r\na=ice-pwd:0123456789abcdef01234567\r\n";
    int callId = -1;
    ASSERT_EQ(alice.endpoint.callMake(0, uri, {}, &callId), kSuccess);
    ASSERT_TRUE(alice.waitForState(callId, InviteState::Disconnected));
    EXPECT_EQ(MediaSwitches::audioP2p().load(), 1);
    EXPECT_EQ(MediaSwitches::audioPlc().load(), 1);

    // The string has no lock of its own. It is replaced only after the first call was reported as
    // disconnected, when that call's offer has long been taken.
    probe->initialOffer = "m=audio 4000 RTP/AVP 0\r\n";
    // The disconnected event may be recorded before the endpoint has let go of the call, so the
    // test waits for the count to reach zero as well.
    ASSERT_TRUE(alice.waitFor([&] { return alice.endpoint.callCount() == 0; }));
    ASSERT_EQ(alice.endpoint.callMake(0, uri, {}, &callId), kSuccess);
    // Records are kept from call to call. Should the second call get the number of the first,
    // waitForState would find the old event and return at once, so the test counts disconnected
    // events up to two.
    ASSERT_TRUE(alice.waitFor([&] {
        int ended = 0;
        for (const auto& [id, event] : alice.events) ended += event.state == InviteState::Disconnected ? 1 : 0;
        return ended == 2;
    }));
    // An offer without ICE credentials puts both switches back to 0: they follow the latest offer
    // and do not stay on after one ICE call.
    EXPECT_EQ(MediaSwitches::audioP2p().load(), 0);
    EXPECT_EQ(MediaSwitches::audioPlc().load(), 0);
}

}  // namespace
