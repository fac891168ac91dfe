#pragma once
// Process-wide state shared by the engine's parts. Flags are plain atomics;
// texts are fixed buffers guarded by one lock where several threads meet.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "sipengine/engine/BufferRing.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/media/StackMediaHandler.h"
#include "sipengine/stack/Endpoint.h"
#include "sipengine/stack/MediaSwitches.h"

namespace lumoro::engine {

struct EngineState {
    std::atomic<int> is_uac_setup{0};
    std::atomic<int> settingup_uac{0};
    std::atomic<int> tearingdown_uac{0};
    std::atomic<int> acc_id{0};
    std::atomic<int> nat_type{8};
    std::atomic<int> aud_enable_p2p{1};
    std::atomic<int> has_incoming_call{0};
    std::atomic<int> is_in_call{0};
    std::atomic<int> screen_orientation_id{0};
    std::atomic<int> is_meeting_host{1};
    std::atomic<int> video_engine_host{1};
    std::atomic<int> auto_conf{0};
    std::atomic<int> keep_alive_flag{0};
    std::atomic<int> stun_detect_result{0};
    std::atomic<int> sip_port{0};
    std::atomic<int> rtp_start_port{0};
    std::atomic<int> primary_video_callid{-1};
    std::atomic<int> video_support_mode{0};
    std::atomic<int> setup_generation{0};
    std::atomic<int> dev_conf_created{0};
    // ICE may be used at all: set-up turns it on only with peer-to-peer support.
    std::atomic<int> ice_allowed{1};  // counts set-ups, to tell one agent's media core from the next

    mutable std::mutex textLock;
    std::string sip_user;        // at most 19
    std::string sip_realm;       // at most 99
    std::string nat_type_name;   // at most 99
    std::string active_conf_number;  // at most 19
    std::string localPhoneNumber;
    std::string outbound_proxy;  // the set-up's outbound proxy, empty without one

    // The media core outlives the stack that carries its calls: it is made
    // before the stack starts and stopped after the stack has stopped.
    std::unique_ptr<media::MediaEndpoint> media;
    media::StackMediaHandler* mediaHandler = nullptr;  // owned by `endpoint`
    std::unique_ptr<stack::Endpoint> endpoint;
    std::unique_ptr<BufferPool> pool;

    std::string text(const std::string& field) const
    {
        std::lock_guard guard(textLock);
        return field;
    }
    void setText(std::string& field, const std::string& value, size_t max)
    {
        std::lock_guard guard(textLock);
        field = value.substr(0, max);
    }
};

EngineState& state();
// The running stack, or null when the agent is not set up.
stack::Endpoint* endpoint();
// The running media core, or null when the agent is not set up.
media::MediaEndpoint* mediaEndpoint();

// Address the signalling transports bind to, and the User-Agent text.
std::string sipBindAddress();
std::string userAgentText();
// An outbound instance id fit for the Contact header, else empty.
std::string checkedInstanceId(const char* instanceId);

// Drops the buddy ids of the agent being torn down.
void forgetBuddies();

// Sets the stack's audio peer-to-peer (audio ICE) and video ICE switches,
// both kept off while set-up left ICE off.
inline void setAudioIce(bool on) { stack::MediaSwitches::audioP2p() = on && state().ice_allowed.load() ? 1 : 0; }
inline void setVideoIce(bool on) { stack::MediaSwitches::videoIce() = on && state().ice_allowed.load() ? 1 : 0; }

// Cuts a C text to at most `max` characters (null gives the empty text).
std::string cut(const char* text, size_t max);
inline std::string cut(const std::string& text, size_t max) { return text.substr(0, max); }
// "<sip:...>" without its angle brackets, as the stack wants request targets.
inline std::string bareUri(const std::string& uri)
{
    if (uri.size() >= 2 && uri.front() == '<' && uri.back() == '>') return uri.substr(1, uri.size() - 2);
    return uri;
}

}  // namespace lumoro::engine
