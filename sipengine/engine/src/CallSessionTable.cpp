/*
 * Keeps the engine's calls in a fixed array of slots, where call_id -1 marks a free slot and 0 or
 * more a live call. start_session claims a slot, and clear_session empties it and sets the host
 * flags again as calls run out. Lookups hand out pointers into the array, so callers don't own
 * them and a slot may later carry another call. set_primary_video_call_flag compares the live
 * video calls with the chosen primary call and passes the result to the stack.
 */
#include "sipengine/engine/CallSessionTable.h"

#include <array>
#include <cstdlib>
#include <mutex>

#include "CallRoute.h"
#include "EngineHooks.h"
#include "EngineState.h"
#include "VideoEngine.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"

namespace lumoro {
namespace {

std::array<CallSession, sessionCount> call_sessions;
// Held while slots are claimed or emptied. It is not recursive, so code running under it must not
// call start_session, clear_session or the reset functions; the counting functions don't take it
// and can be used there.
std::mutex tableLock;

bool isLive(const CallSession& s) { return s.call_id >= 0; }

// Returns the stack's answer, or 0 when the id can't be routed. The caller acts on 1 alone, so an
// unroutable call is not taken for a released one.
int tellStackPrimary(int callId, int primary)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId)) return 0;
    return agent.endpoint->callSetAsPrimary(stackCallId, primary);
}

void emptySlot(CallSession& s)
{
    // A share still running stops first (its thread reads the buffer); a
    // buffer sized by pictures after the share stopped is the slot's too.
    if (s.desktop_sharing && isLive(s)) engine::endDesktopShare(s.call_id);
    // The buffer has to come from the malloc family; a null one is fine. It is freed before the
    // assignment below overwrites the pointer.
    std::free(s.desktop_buffer);
    s = CallSession{};
    // Call ids start at 0, so "no call" has to be written as -1 for the slot to count as free.
    s.call_id = -1;
    s.video_win_id = -1;
    s.hangup_call_id = -1;
}

}  // namespace

int get_session_count()
{
    int n = 0;
    for (const auto& s : call_sessions) n += isLive(s) ? 1 : 0;
    return n;
}

int get_video_session_count()
{
    int n = 0;
    // This tests has_video_stream, while get_primary_session and set_primary_video_call_flag test
    // the separate field video.
    for (const auto& s : call_sessions) n += isLive(s) && s.has_video_stream ? 1 : 0;
    return n;
}

int get_non_downstream_session_count()
{
    int n = 0;
    for (const auto& s : call_sessions) n += isLive(s) && !s.downstream ? 1 : 0;
    printfTrace("get_session_count: %d\n", n);
    return n;
}

// Compares ids only, so passing -1 finds a free slot instead of returning null; callers must rule
// out negative ids first.
CallSession* get_session(int callId)
{
    for (auto& s : call_sessions) {
        if (s.call_id == callId) return &s;
    }
    return nullptr;
}

// Returns the first live slot, not a free one; start_session does its own search for a free slot.
CallSession* get_available_session()
{
    for (auto& s : call_sessions) {
        if (isLive(s)) return &s;
    }
    return nullptr;
}

int get_primary_session_callid()
{
    // While a video engine exists its answer wins, and the id stored by set_primary_video_callid
    // is not consulted.
    if (VideoEngineLink* video = engine::videoEngine()) return video->primaryCallId();
    return engine::state().primary_video_callid.load();
}

CallSession* get_primary_session()
{
    const int primary = get_primary_session_callid();
    if (primary < 0) return nullptr;
    for (auto& s : call_sessions) {
        if (isLive(s) && s.video && s.call_id == primary) return &s;
    }
    return nullptr;
}

CallSession* start_session(int callId)
{
    std::lock_guard guard(tableLock);
    CallSession* slot = nullptr;
    for (auto& s : call_sessions) {
        if (s.call_id == -1) {
            slot = &s;
            break;
        }
    }
    if (!slot) return nullptr;
    slot->call_id = callId;
    printfTrace("start_session, callid: %d\n", callId);
    if (engine::state().video_support_mode.load()) {
        // The new call is already in the table and counts itself: the first call gets 1 and is
        // active, a second gets 2 and starts inactive. Without video support each call starts
        // active.
        slot->active = get_session_count() < 2 ? 1 : 0;
    } else {
        slot->active = 1;
    }
    return slot;
}

void clear_session(CallSession* session)
{
    if (!session) return;
    std::lock_guard guard(tableLock);
    // Traced before the slot is emptied, since that sets call_id to -1.
    printfTrace("clear_session, callid: %d\n", session->call_id);
    emptySlot(*session);
    const int live = get_session_count();
    // With one call left only the meeting host flag returns to 1; the video engine's host role
    // waits until no call is left.
    if (live <= 1) engine::state().is_meeting_host = 1;
    if (live == 0) {
        engine::state().video_engine_host = 1;
        if (VideoEngineLink* video = engine::videoEngine()) video->setHost(true);
    }
    engine::wakeKeepAlive();  // a flag held back by the call is handled now
}

// Empties the slot without touching the host flags or waking the keep-alive, unlike clear_session.
void resetSession(CallSession* session)
{
    if (!session) return;
    std::lock_guard guard(tableLock);
    emptySlot(*session);
}

void reset_all_sessions()
{
    std::lock_guard guard(tableLock);
    for (auto& s : call_sessions) emptySlot(s);
}

void resetCallState(int callId)
{
    CallSession* s = callId >= 0 ? get_session(callId) : nullptr;
    if (!s) {
        printfTrace("resetCallState: invalid call id\n");
        return;
    }
    s->video_win_id = -1;
    s->video_stream = nullptr;
    engine::state().has_incoming_call = 0;
    engine::state().screen_orientation_id = 0;
}

int get_first_call_id()
{
    for (const auto& s : call_sessions) {
        // Accepts any id other than -1, including lower negative ones, which
        // get_first_non_preview_call_id skips.
        if (s.call_id != -1) return s.call_id;
    }
    return -1;
}

int get_first_non_preview_call_id()
{
    for (const auto& s : call_sessions) {
        if (s.call_id >= 0) return s.call_id;
    }
    return -1;
}

namespace engine {

int rtspCameraCount()
{
    int count = 0;
    for (const auto& s : call_sessions) count += isLive(s) ? s.camera_count : 0;
    return count;
}

}  // namespace engine

void set_primary_video_callid(int callId) { engine::state().primary_video_callid = callId; }

void set_video_support_mode(int on) { engine::state().video_support_mode = on ? 1 : 0; }

void set_primary_video_call_flag()
{
    printfTrace("set_primary_video_call_flag, enter\n");
    int calls = 0, videos = 0;
    CallSession* primary = nullptr;
    const int primaryId = get_primary_session_callid();
    for (auto& s : call_sessions) {
        if (!isLive(s)) continue;
        ++calls;
        if (!s.video) continue;
        ++videos;
        if (s.call_id == primaryId) primary = &s;
    }
    printfTrace("set_primary_video_call_flag, call count: %d, video count: %d\n", calls, videos);
    if (videos >= 2) {
        if (primary) {
            printfTrace("set_primary_video_call_flag, has two or more video session going, mark primary\n");
            tellStackPrimary(primary->call_id, 1);
            primary->primary = 1;
        } else {
            // With two or more video calls but no match for the primary id, the stack is told
            // nothing.
            printfTrace("set_primary_video_call_flag, primary session is null\n");
        }
    } else if (videos == 1 && primary) {
        printfTrace("set_primary_video_call_flag, has one video session going, mark no primary\n");
        primary->primary = 0;
        // 1: the stack released the primary stream it had kept; the call is gone.
        if (tellStackPrimary(primary->call_id, 0) == 1) {
            // The id is copied first because clear_session resets it to -1.
            const std::string id = std::to_string(primary->call_id);
            post_ui_message("on_call_state", "clearprimarycall", id.c_str());
            clear_session(primary);
            resetSession(primary);
        }
    }
}

}  // namespace lumoro
