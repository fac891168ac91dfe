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

    mutable std::mutex textLock;
    std::string sip_user;        // at most 19
    std::string sip_realm;       // at most 99
    std::string nat_type_name;   // at most 99
    std::string active_conf_number;  // at most 19
    std::string localPhoneNumber;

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

// Drops the buddy ids of the agent being torn down.
void forgetBuddies();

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
