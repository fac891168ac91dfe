/*
 * Switches the shared layout style and tells the streams of the group which picture sizes to send
 * for it. A mode change passes the refusal checks, updates LayoutState and the primary stream's
 * fields, then requests sizes from the primary and each secondary stream, and finally sends the
 * style command. The size step can itself put the style back to 0, so the order of these steps
 * matters. A separate path sends a single stream its encode size and thins out repeats.
 */
#include "videoengine/LayoutControl.h"

#include <string>

#include "videoengine/ConferenceStream.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/LayoutState.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TileGeometry.h"
#include "videoengine/Trace.h"
#include "videoengine/VideoCounts.h"

namespace lumoro::videoengine {
namespace {

constexpr int kDocumentShareMode = 10;
constexpr int kDocumentShareLayout = 4;
constexpr uint32_t kSizeResendEvery = 50;

// A nonzero mode needs the meeting host, and is also refused while the primary stream carries two
// or more pictures without being a conference. Mode 0 is refused only when the style is already 0.
// The caller reports a refusal as 0, the same as success.
bool refusedMode(int mode, const LayoutState& layout, const GroupMembers& m)
{
    if (mode != 0 && !layout.isMeetingHost) {
        vtrace(3, "pjmedia_vid_set_display_layout_mode, no meeting host, skip");
        return true;
    }
    if (mode == 0 && layout.layoutStyle == 0) {
        vtrace(3, "pjmedia_vid_set_display_layout_mode, already home, layout_style: %d", layout.layoutStyle.load());
        return true;
    }
    if (mode != 0 && m.primary && m.primary->fields().pictureCount >= 2 && !m.primary->fields().isConf) {
        vtrace(3, "pjmedia_vid_set_display_layout_mode, not master, only allow mode 0");
        return true;
    }
    return false;
}

// Runs when the local style is nonzero. The downstream flags of all streams are cleared before the
// first command goes out, and the command carries style 0 whatever the local style is.
void tellLegsToGoHome(const GroupMembers& m)
{
    LayoutState::shared().isHost = 1;
    if (m.primary) m.primary->fields().isDownstream = 0;
    for (const auto& s : m.secondary) {
        if (!s) continue;
        s->fields().isDownstream = 0;
        vtrace(3, "clear_stream_down_stream_flag, set secondary stream: %d", s->secondarySlot());
    }
    vtrace(3, "request_group_use_mode");
    if (m.primary) m.primary->sendSessionControl(kSessionControlKind, kLayoutStyleCommand, 0, 0, "");
    for (const auto& s : m.secondary) {
        if (!s) continue;
        vtrace(3, "request_group_use_mode, request secondary stream: %d", s->secondarySlot());
        s->sendSessionControl(kSessionControlKind, kLayoutStyleCommand, 0, 0, "");
    }
}

}  // namespace

int pjmedia_vid_set_display_layout_mode(int mode)
{
    vtrace(3, "pjmedia_vid_set_display_layout_mode, layout_style: %d", mode);
    LayoutState& layout = LayoutState::shared();
    const auto m = StreamGroup::shared().members();
    if (refusedMode(mode, layout, *m)) return 0;
    // The document share flags are settled before the test for an unchanged style, so going from
    // mode 4 to mode 10 still turns sharing on although both apply layout 4 and no sizes are
    // requested again.
    if (mode == kDocumentShareMode) {
        layout.isDocShareMode = 1;
        if (m->primary) m->primary->fields().docShare = 1;
    } else {
        if (layout.isDocShareMode && m->primary) m->primary->fields().docShare = 0;
        layout.isDocShareMode = 0;
    }
    const int applied = mode == kDocumentShareMode ? kDocumentShareLayout : mode;
    // layoutStyleDemo marks a grid that was chosen in place of style 0. An explicit grid request
    // must still get through then, to clear the mark and make the grid a chosen one.
    if (applied == layout.layoutStyle && !(applied == kGridLayoutStyle && layout.layoutStyleDemo == 1)) return 0;
    layout.layoutStyle = applied;
    if (applied != kSingleSpeakerStyle) {
        layout.layoutStyleDemo = 0;
        if (applied == 0 && videoCount(*m) >= 2) {
            layout.layoutStyle = kGridLayoutStyle;
            layout.layoutStyleDemo = 1;
        }
    }
    if (m->primary) {
        auto& frames = m->primary->remoteFrames();
        frames.setDisplayValues(applied == kSingleSpeakerStyle ? 20 : 0);
        m->primary->fields().screenAdjustCount = 0;
    }
    request_group_use_size_by(layout.layoutStyle);
    // Read again on purpose: without a meeting host, request_group_use_size_by has just put the
    // style back to 0, and then no style command may follow.
    if (layout.layoutStyle != 0) tellLegsToGoHome(*m);
    return 0;
}

int pjmedia_vid_dev_port_get_stream_layout() { return LayoutState::shared().layoutStyle; }

// Leaves style 0 once there are more than two videos. The change still goes through the refusal
// checks, so without a meeting host nothing happens.
void check_layout_style()
{
    if (LayoutState::shared().layoutStyle != 0) return;
    if (videoCount(*StreamGroup::shared().members()) > 2) {
        vtrace(3, "check_layout_style, to multiple screen");
        pjmedia_vid_set_display_layout_mode(4);
    }
}

void request_group_use_size_by(int style)
{
    vtrace(3, "request_group_use_size_by, enter");
    LayoutState& layout = LayoutState::shared();
    if (style != 0 && !layout.isMeetingHost) {
        layout.layoutStyle = 0;
        vtrace(3, "request_group_use_size_by, no meeting host, skip");
        return;
    }
    const auto m = StreamGroup::shared().members();
    if (!m->primary) return;
    ConferenceStream& primary = *m->primary;
    const uint32_t w = primary.fields().frameWidth, h = primary.fields().frameHeight;
    // A shared document takes a tile of its own in the grid, so three tiles with sharing on are
    // sized as four.
    const int tiles = tileCount(*m) + (style == kGridLayoutStyle && primary.fields().docShare ? 1 : 0);
    const TileSize tile = tileRequestSize(style, tiles, w, h);
    if (tile.width == 0) return;
    const int talker = primary.fields().activeTalker;
    const TileSize mainSize = mainRequestSize(layout.layoutStyle, videoCount(*m), w, h, tile);
    TileSize own = primary.frameIndex() == talker ? mainSize : tile;
    primary.fields().requestedWidth = own.width;
    primary.fields().requestedHeight = own.height;
    vtrace(3, "request_group_use_size_by, request primary stream width: %d, active_taker: %d, frame_index: %d",
           int(own.width), talker, primary.frameIndex());
    if (!primary.quitting()) {
        vtrace(4, "pjmedia_vid_set_encode_size_request width: %d, height: %d, presenter_id: %s", int(own.width),
               int(own.height), "");
        primary.sendSessionControl(kSessionControlKind, kEncodeSizeRequest, int32_t(own.width), int32_t(own.height), "");
    }
    TileSize previous = own;
    for (const auto& s : m->secondary) {
        if (!s) continue;
        TileSize size = tile;
        // In the grid and top strip styles the active talker gets the size last worked out in this
        // pass, starting from the primary stream's; in other styles it gets the main size. Null
        // entries are skipped and leave that size as it was.
        if (s->frameIndex() == talker) {
            size = style == kGridLayoutStyle || style == kTopStripStyle ? previous : mainSize;
        }
        vtrace(3, "request_group_use_size_by, request secondary stream: %d, width: %d", s->secondarySlot(),
               int(size.width));
        if (!s->quitting()) {
            s->sendSessionControl(kSessionControlKind, kEncodeSizeRequest, int32_t(size.width), int32_t(size.height), "");
        }
        // Forgetting the width makes the next pjmedia_vid_stream_set_sec_size2 call with a nonzero
        // width send at once instead of counting as a repeat.
        s->fields().lastSizeW = 0;
        previous = size;
    }
}

int pjmedia_vid_refresh_use_size()
{
    request_group_use_size_by(LayoutState::shared().layoutStyle);
    return 0;
}

void pjmedia_vid_stream_set_sec_size2(ConferenceStream* stream, unsigned width, unsigned height)
{
    if (!stream) {
        vtrace(3, "pjmedia_vid_stream_set_sec_size2, stream is Null");
        return;
    }
    StreamFields& f = stream->fields();
    if (width == f.lastSizeW && height == f.lastSizeH) {
        // An unchanged size is sent on one repeat in 50: with the counter at 50 this call sends
        // and the next 49 return. A new size is sent at once and leaves the counter as it is.
        if (f.sizeResendCount++ % kSizeResendEvery != 0) return;
    } else {
        f.lastSizeW = width;
        f.lastSizeH = height;
    }
    const std::string style = std::to_string(LayoutState::shared().layoutStyle.load());
    vtrace(3, "pjmedia_vid_stream_set_sec_size, frame_index: %d, encode_w: %u, encode_h: %u, internal_index: %s",
           stream->frameIndex(), width, height, style.c_str());
    vtrace(4, "send_encode_size_command2 width: %u, height: %u, buffer: %s", width, height, style.c_str());
    stream->sendSessionControl(kSessionControlKind, kEncodeSizeCommand, int32_t(width), int32_t(height), style);
}

void pjmedia_vid_set_monitoring_style(int style) { LayoutState::shared().monitoringStyle = style < 0 ? 0 : style; }

}  // namespace lumoro::videoengine
