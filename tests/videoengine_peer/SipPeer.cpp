/*
 * Runs a SIP user agent from start to shutdown on the calling thread and tells each step on
 * stderr. The stack's callbacks answer or refuse incoming calls and set a few atomics; the main
 * flow polls these through waitUntil and so moves from registration to a confirmed call and on to
 * its end. The media handler is given to the stack, but the main flow keeps a plain pointer to it
 * to fetch streams and read their counters. In room mode the callbacks do the answering, while the
 * main flow places the host's call and prints counters. Both modes go on only after a successful
 * registration.
 */
#include "SipPeer.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "RtpPeer.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/media/StackMediaHandler.h"
#include "sipengine/stack/Endpoint.h"
#include "sipengine/video/CameraCatalog.h"
#include "sipengine/video/HardwareEncodingBridge.h"
#include "videoengine/PresenterControls.h"
#include "videoengine/VideoEngine.h"

using namespace lumoro;

namespace peer {
namespace {

// A settings folder of its own, with one virtual camera (the test pattern,
// or a solid colour) or none.
void useOwnSettings(const Options& o)
{
    // Static because mkdtemp writes the final name into this array and the exit handler, which
    // captures nothing, reads it again when the process ends.
    static char folder[] = "/tmp/videoengine-peer-XXXXXX";
    if (::mkdtemp(folder)) {
        ::setenv("XDG_CONFIG_HOME", folder, 1);
        // Gone with the peer, however many runs a test suite makes.
        std::atexit([] {
            // The error_code overload reports a failed removal instead of throwing; an exception
            // leaving an exit handler would terminate the process.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    // With the colour "red" this gives "color=c=red:size=640x360:rate=15"; both forms keep the
    // same size and rate.
    const std::string pattern =
        o.colour.empty() ? "testsrc2=size=640x360:rate=15" : "color=c=" + o.colour + ":size=640x360:rate=15";
    plat::Value cameras = plat::Value::array();
    // With no camera wanted, the empty array is still stored, so the setting exists and lists
    // none.
    if (!o.noCamera) cameras = plat::Value::array({plat::Value{{"name", "Peer Camera"}, {"pattern", pattern}}});
    plat::UserDefaults::standard().set(video::kVirtualCamerasKey, cameras);
}

// Polls the condition on the calling thread about every 10 ms. It is tested before the clock, so
// one that already holds succeeds even with 0 seconds. False means either that the time ran out or
// that a stop was requested; a caller that must tell them apart has to ask stopRequested() itself.
// Conditions may have side effects, and some below do.
bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end || stopRequested()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The stack's media handler, telling the H.264 parameters of every SDP the
// other side sends, line by line in their order: "REMOTE a=fmtp:97 ...".
// A room's picture is its own camera's alone: the legs' main pictures are
// dropped on receipt, or the home layout of two legs would send every leg
// the other one's picture (and a lone joiner his own).
class TellingMediaHandler : public media::StackMediaHandler {
public:
    TellingMediaHandler(media::MediaEndpoint& core, const media::StackMediaConfig& config, bool ownPictureOnly)
        : StackMediaHandler(core, config), ownPictureOnly_(ownPictureOnly)
    {
    }
    void mediaUpdate(int callId, const std::string& localSdp, const std::string& remoteSdp, bool first) override
    {
        // Each search starts one character past the last hit, so every format line is visited,
        // those of all media sections included.
        for (size_t at = remoteSdp.find("a=fmtp:"); at != std::string::npos; at = remoteSdp.find("a=fmtp:", at + 1)) {
            // On a last line without a line end find_first_of gives npos; npos - at is then a huge
            // length, which substr cuts down to the end of the text.
            const std::string line = remoteSdp.substr(at, remoteSdp.find_first_of("\r\n", at) - at);
            if (line.find("profile-level-id") != std::string::npos) std::fprintf(stderr, "REMOTE %s\n", line.c_str());
        }
        std::fflush(stderr);
        // The base class handles the update first, so the loop below sees the call's streams as
        // this update left them.
        StackMediaHandler::mediaUpdate(callId, localSdp, remoteSdp, first);
        if (!ownPictureOnly_) return;
        // Repeated on every update, not just the first, so that a stream brought by a later one is
        // covered too. Streams of another type fail the cast and are passed over.
        for (const auto& stream : videoStreams(callId))
            if (auto* conference = dynamic_cast<videoengine::ConferenceStream*>(stream.get()))
                videoengine::pjmedia_vid_stream_show_remote_cam(conference, 1);
    }

private:
    // runSip passes o.room here. Being const, it cannot change between media updates.
    const bool ownPictureOnly_;
};

// The room's own call to its host ("CALLING host=<number> call=<id>"), then
// its time: the callbacks answer the joiners.
void serveRoom(const Options& o, stack::Endpoint& endpoint, int accountId, media::StackMediaHandler& handler)
{
    // A host call that cannot be placed is reported but does not end the room: joiners are still
    // answered by the callbacks for the whole time.
    if (!o.host.empty()) {
        int callId = -1;
        const stack::HeaderList headers{{"X-Join-Conf", o.key}};
        if (endpoint.callMake(accountId, "sip:" + o.host + "@" + o.domain, headers, &callId, o.videoLines) != 0)
            std::fprintf(stderr, "videoengine_peer: the call to the host was not placed\n");
        else std::fprintf(stderr, "CALLING host=%s call=%d\n", o.host.c_str(), callId);
        std::fflush(stderr);
    }
    // Every 5 s, what each call's main stream sent and decoded: "SENT call=<id> packets=<n> frames=<n> decoded=<n>".
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
    // The condition is constantly false, so waitUntil serves as a 5 s sleep that a stop request
    // cuts short. The end time is checked only between sleeps: with 12 seconds the lines come at
    // about 5, 10 and 15 s.
    while (std::chrono::steady_clock::now() < end && !waitUntil([] { return false; }, 5)) {
        if (stopRequested()) break;
        // Looks at call ids 0 to 7 only; an id without a main stream prints nothing.
        for (int callId = 0; callId < 8; ++callId)
            if (const auto main = handler.videoStream(callId)) {
                // Null when the main stream is not a conference stream. The two counters it would
                // give are then printed as 0, while the decoded pictures and key-frame requests
                // still come from the general stats.
                const auto* conference = dynamic_cast<const videoengine::ConferenceStream*>(main.get());
                std::fprintf(stderr, "SENT call=%d packets=%llu frames=%llu decoded=%llu keyAsks=%llu\n", callId,
                             conference ? (unsigned long long)conference->counter(videoengine::StreamCounter::VideoPackets) : 0ull,
                             conference ? (unsigned long long)conference->counter(videoengine::StreamCounter::FramesPacketised) : 0ull,
                             (unsigned long long)main->stats().picturesDecoded,
                             (unsigned long long)main->stats().keyFrameAsksAnswered);
            }
        std::fflush(stderr);
    }
}

}  // namespace

// Returns 0 after an orderly run and 1 when media, stack, registration or the first call fails.
int runSip(const Options& o)
{
    // Comes first, so that the camera list is in place before the bridge and the engine are set
    // up.
    useOwnSettings(o);
    video::HardwareEncodingBridge bridge;
    videoengine::VideoEngine::shared().install();
    videoengine::VideoEngine::shared().useBridge(bridge);
    printDataFrames();

    media::MediaEndpoint core;
    std::string error;
    if (!core.start({}, error)) {
        std::fprintf(stderr, "videoengine_peer: media: %s\n", error.c_str());
        return 1;
    }
    media::StackMediaConfig config;
    config.videoWindows = false;
    config.mainVideo = {1280, 720, 15, 600000, "42e01f"};
    auto ownedHandler = std::make_unique<TellingMediaHandler>(core, config, o.room);
    // Taken before the ownership moves into endpoint.start(); the pointer is good only as long as
    // the endpoint keeps the handler.
    media::StackMediaHandler* handler = ownedHandler.get();
    // The callbacks hold references to these variables. They are declared before the endpoint, so
    // on every return the endpoint is destroyed first, while they still exist.
    std::atomic<bool> registered{false}, confirmed{false}, ended{false};
    // Holds the id of the call being served, or -1 for none. Id 0 counts as a call, hence the
    // tests for >= 0.
    std::atomic<int> answered{-1};
    std::atomic<int> callsLeft{o.calls};
    stack::Endpoint endpoint;
    stack::EndpointCallbacks callbacks;
    callbacks.onIncomingCall = [&](const stack::IncomingCall& call) {
        // A room may have several calls up at once, and callsLeft counts those accepted, not those
        // running. With --calls 2 the third joiner falls through to the 486 below, even if the
        // first has left.
        if (o.room && callsLeft > 0) {
            --callsLeft;
            std::fprintf(stderr, "INCOMING call=%d from=%s\n", call.callId, call.fromUri.c_str());
            std::fflush(stderr);
            endpoint.callAnswer(call.callId, 200);
            return;
        }
        // 486 is SIP's "Busy Here". Outside a room it goes to every caller when this peer places
        // the call itself, while a call is being served, and once --calls calls have been taken.
        if (o.room || !o.call.empty() || answered >= 0 || callsLeft <= 0) {
            endpoint.callAnswer(call.callId, 486);
            return;
        }
        // Set before the answer goes out, so a further call that comes in meanwhile already finds
        // the peer busy.
        answered = call.callId;
        --callsLeft;
        std::fprintf(stderr, "INCOMING call=%d from=%s\n", call.callId, call.fromUri.c_str());
        std::fflush(stderr);
        endpoint.callAnswer(call.callId, 200);
    };
    // Latches: after one 200 a later status, such as a failed refresh, does not clear it.
    callbacks.onRegState = [&](const stack::RegistrationInfo& info) { registered = registered || info.statusCode == 200; };
    callbacks.onCallState = [&](int callId, const stack::CallEvent& event) {
        if (event.kind != stack::CallEvent::Kind::State) return;
        if (o.room) {
            if (event.state == stack::InviteState::Confirmed) std::fprintf(stderr, "CONFIRMED call=%d\n", callId);
            if (event.state == stack::InviteState::Disconnected) std::fprintf(stderr, "ENDED call=%d\n", callId);
            std::fflush(stderr);
            return;
        }
        if (event.state == stack::InviteState::Confirmed) confirmed = true;
        if (event.state == stack::InviteState::Disconnected) ended = true;
    };
    if (endpoint.start({}, callbacks, std::move(ownedHandler)) != 0) {
        std::fprintf(stderr, "videoengine_peer: the stack did not start\n");
        return 1;
    }
    stack::AccountConfig account;
    account.idUri = "sip:" + o.user + "@" + o.domain;
    account.registrarUri = o.registrar;
    account.proxyUri = o.proxy;
    account.password = o.password;
    int accountId = -1;
    // A failed accAdd skips the wait; otherwise the registrar has 10 s to accept.
    if (endpoint.accAdd(account, &accountId) != 0 || !waitUntil([&] { return registered.load(); }, 10)) {
        std::fprintf(stderr, "videoengine_peer: not registered\n");
        return 1;
    }
    std::fprintf(stderr, "READY\n");
    std::fflush(stderr);
    if (o.room) {
        serveRoom(o, endpoint, accountId, *handler);
        // The endpoint stops before the media core because its handler works on that core by
        // reference. The engine is uninstalled after both; the end of the function keeps the same
        // order.
        endpoint.stop();
        core.stop();
        videoengine::VideoEngine::shared().uninstall();
        std::fprintf(stderr, "DONE\n");
        return 0;
    }
    // Answering, it takes --calls calls one after another; each ends before the next is taken.
    for (bool first = true; first || (o.call.empty() && callsLeft > 0 && !stopRequested()); first = false) {
        if (!first) {
            // The flags are cleared before answered is released. Once answered is -1 the callback
            // may take the next call and confirm it at once, and clearing afterwards would wipe
            // out that confirmation.
            confirmed = false;
            ended = false;
            answered = -1;
        }
        int callId = -1;
        if (o.call.empty()) {
            if (!waitUntil([&] { return answered.load() >= 0; }, o.seconds)) {
                // Only a first call that fails to come is an error; a later one that stays away
                // leads to the normal shutdown.
                if (!first) break;  // the calls taken so far are all it had
                std::fprintf(stderr, "videoengine_peer: no call came\n");
                return 1;
            }
            callId = answered;
        } else if (endpoint.callMake(accountId, o.call, {}, &callId, o.videoLines) != 0) {
            std::fprintf(stderr, "videoengine_peer: the call was not placed\n");
            return 1;
        }
        std::shared_ptr<video::VideoStream> main;  // held: its counters outlive the call
        // The assignment is part of the condition: once the call is confirmed, the stream is asked
        // for again every 10 ms until there is one. If the 15 s pass first, main stays null, no
        // "CONFIRMED" is printed, and the cast at the end yields null, so no result line follows.
        if (waitUntil([&] { return confirmed.load() && (main = handler->videoStream(callId)); }, 15)) {
            printPictures(*main);
            std::fprintf(stderr, "CONFIRMED call=%d\n", callId);
        }
        std::fflush(stderr);
        // The slides line's video packets, told as they grow: "SLIDES packets=<n> ...".
        uint64_t slidesPackets = 0, slidesDatagrams = 0;
        // Stays here until the call ends, a stop is requested or o.seconds pass, and uses each
        // poll to look at the slides stream. Which of the three ended it makes no difference, so
        // the result is dropped.
        waitUntil(
            [&] {
                for (const auto& stream : handler->videoStreams(callId)) {
                    const auto* slides = dynamic_cast<videoengine::ConferenceStream*>(stream.get());
                    if (!slides || !slides->isSlidesStream()) continue;
                    const uint64_t now = slides->counter(videoengine::StreamCounter::QueuedForDecoding);
                    const uint64_t datagrams = slides->counter(videoengine::StreamCounter::Datagrams);
                    // Datagrams alone cause a line only when they pass a multiple of 100 since the
                    // last line: after 130 told, 199 stays silent (1 == 1) and 200 is told (2 !=
                    // 1). A change in queued packets is told at once.
                    if (now != slidesPackets || datagrams / 100 != slidesDatagrams / 100) {
                        slidesPackets = now;
                        slidesDatagrams = datagrams;
                        std::string counters;
                        // Nonzero counters appear by their enum position, for example " c3=12", so
                        // the meaning of a number depends on the order of StreamCounter.
                        for (int c = 0; c < int(videoengine::StreamCounter::kCount); ++c) {
                            const auto n = slides->counter(videoengine::StreamCounter(c));
                            if (n) counters += " c" + std::to_string(c) + "=" + std::to_string(n);
                        }
                        std::fprintf(stderr, "SLIDES packets=%llu datagrams=%llu%s\n", (unsigned long long)now,
                                     (unsigned long long)datagrams, counters.c_str());
                        std::fflush(stderr);
                    }
                }
                return ended.load();
            },
            o.seconds);
        if (auto* conference = dynamic_cast<videoengine::ConferenceStream*>(main.get()))
            printResult(*conference, main->stats().picturesDecoded, main->stats().keyFrameRequests);
    }
    endpoint.stop();
    core.stop();
    videoengine::VideoEngine::shared().uninstall();
    std::fprintf(stderr, "DONE\n");
    return 0;
}

}  // namespace peer
