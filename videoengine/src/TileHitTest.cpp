/*
 * Turns a click in the video window into a change of layout or speaker. pjmedia_vid_mouse_down
 * first removes the bars beside the picture, then acts by layout style: smallTileAt or gridTileAt
 * finds the tile number, which is translated into a remote frame index for the size request and
 * the speaker call. Layout and membership come from the shared LayoutState and StreamGroup, and an
 * application callback may be told of the click. The tile arithmetic must agree with TileGeometry,
 * or clicks hit the wrong picture.
 */
#include "videoengine/TileHitTest.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "videoengine/ConferenceStream.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/SpeakerControl.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TileGeometry.h"
#include "videoengine/Trace.h"
#include "videoengine/VideoCounts.h"

namespace lumoro::videoengine {
namespace {

std::mutex callbackLock;
// Hands out a reference, so the caller must hold callbackLock while using it. The object is never
// destroyed and stays usable while the process shuts down.
MouseDownCallback& callbackSlot()
{
    static auto* cb = new MouseDownCallback();
    return *cb;
}

// Returns a copy so that the callback runs without the lock and may itself call
// set_screen_mouse_down.
MouseDownCallback currentCallback()
{
    std::lock_guard guard(callbackLock);
    return callbackSlot();
}

// An index that no secondary stream shows falls back to the primary, which may be null.
ConferenceStream* streamShowing(const GroupMembers& m, int frameIndex)
{
    for (const auto& s : m.secondary) {
        if (s && s->frameIndex() == frameIndex) return s.get();
    }
    return m.primary.get();
}

void askSize(const GroupMembers& m, int frameIndex, uint32_t width, uint32_t height)
{
    ConferenceStream* s = streamShowing(m, frameIndex);
    // Recorded for secondary streams only; the primary just gets the request below.
    if (s && s != m.primary.get()) LayoutState::shared().recordEncodeSize(frameIndex, width, height);
    pjmedia_vid_stream_set_sec_size2(s, width, height);
}

// The remote index of small tile k: the slots in use skipping the main one, then the sub-streams.
int remoteIndexOfSmallTile(ConferenceStream& primary, int k)
{
    const int talker = primary.fields().activeTalker;
    RemoteFrameTable& frames = primary.remoteFrames();
    int counted = 0;
    for (int slot = 0; slot < kRemoteFrameSlots; ++slot) {
        if (slot == talker || !frames.slot(slot).inUse) continue;
        // With slots 0, 1 and 3 in use and slot 1 the talker, k 0 gives slot 0 and k 1 gives slot
        // 3.
        if (counted++ == k) return slot;
    }
    for (const ActiveSubStream& r : primary.activeSubStreams()) {
        if (r.frameIndex == 0 || !frames.slot(r.frameIndex).inUse) continue;
        if (counted++ == k) return r.frameIndex;
    }
    return -1;
}

int videosWithShare(const GroupMembers& m)
{
    return videoCount(m) + (m.primary && m.primary->fields().docShare ? 1 : 0);
}

}  // namespace

// The reverse of smallTile, with n as its number of videos. The result can lie beyond the tiles in
// use; remoteIndexOfSmallTile then returns -1. Later tests replace the k of earlier ones.
int smallTileAt(int style, int w, int h, int x, int y, int n)
{
    const int tw = w / 5, th = h / 5;
    if (tw <= 0 || th <= 0) return -1;
    int k = -1;
    switch (style) {
    case 2:
        k = y > 4 * th ? x / tw : -1;
        // The right column counts upwards: at h 1080, y 700 is in band 3 and gives 5.
        if (n >= 6 && y < (4 * h) / 5 && x > (4 * w) / 5) k = 8 - y / th;
        vtrace(4, "pjmedia_vid_mouse_down, style = 2, y1: %d, comp: %d, hit_pos: %d", y, 4 * th, k);
        break;
    case 3:
        k = x < tw ? y / th : -1;
        if (n >= 6 && y > (4 * h) / 5 && x > tw) k = x / tw + 4;
        vtrace(4, "pjmedia_vid_mouse_down, style = 3, x1: %d, comp: %d, hit_pos: %d", x, tw, k);
        break;
    case 4: {
        const int off = std::max((w - n * tw) / 2, 0);
        // The bottom row is centred on its own count: 7 videos at w 1920 give 576, so x 1000 is
        // (1000 - 576) / 384 = 1, tile 6.
        const int off2 = n >= 6 ? std::max((w - (n - 5) * tw) / 2, 0) : 0;
        vtrace(4, "pjmedia_vid_mouse_down lauyout_style = 4, x_offset: %d, all_vid_count: %d", off, n);
        k = y < th ? (x - off) / tw : -1;
        if (n >= 6 && y > (4 * h) / 5) k = (x - off2) / tw + 5;
        // The left column starts below the top row: at h 1080, y 500 gives (500 - 216) / 216 + 10
        // = 11.
        if (n >= 11 && y > th && y < (4 * h) / 5 && x < tw) k = (y - th) / th + 10;
        if (n >= 14 && y > th && y < (4 * h) / 5 && x > (4 * w) / 5) k = (y - th) / th + 13;
        vtrace(4, "pjmedia_vid_mouse_down, style = 4, x1: %d, comp: %d, hit_pos: %d", x, 4 * tw, k);
        break;
    }
    case 5:
        k = x > 4 * tw ? y / th : -1;
        if (n >= 6 && y > (4 * h) / 5 && x < (4 * w) / 5) {
            vtrace(4, "pjmedia_vid_mouse_down, style = 5, 1.0");
            // The bottom row counts from right to left: at w 1920, x 1200 is in column 3 and gives
            // 5.
            k = 8 - x / tw;
        }
        vtrace(4, "pjmedia_vid_mouse_down, style = 5, x1: %d, comp: %d, hit_pos: %d", x, 4 * tw, k);
        break;
    default: break;
    }
    return k;
}

// Returns the cell number row by row, or -1 when t is 1 or above 25. The cell can be one that
// holds no tile, so the caller compares it with t.
int gridTileAt(int w, int h, int x, int y, int t)
{
    auto cell = [](int v, int size) { return size > 0 ? v / size : -1; };
    if (t == 2) return x >= w / 2 ? 1 : 0;
    int c = 0, r = 0, columns = 0;
    if (t >= 3 && t <= 4) {
        columns = 2, c = cell(x + 2, w / 2), r = cell(y + 2, h / 2);
    } else if (t >= 5 && t <= 9) {
        // The two centred rows of 5 or 6 tiles meet at mid-height, so halving h is enough to tell
        // them apart.
        columns = 3, c = cell(x + 2, w / 3), r = t <= 6 ? cell(y + 2, h / 2) : cell(y + 2, h / 3);
    } else if (t >= 10 && t <= 16) {
        // Takes off the band above three centred rows. A click in that band gives a negative value
        // that truncates to 0, the first row.
        columns = 4, c = cell(x + 2, w / 4), r = t <= 12 ? cell(y - h / 8 + 2, h / 4) : cell(y + 2, h / 4);
    } else if (t >= 17 && t <= 25) {
        columns = 5, c = cell(x + 2, w / 5), r = t <= 20 ? cell(y - h / 10 + 2, h / 5) : cell(y + 2, h / 5);
    } else {
        return -1;
    }
    if (c < 0 || r < 0) return -1;
    // With 9 tiles at 1920 x 1080, a click at 700, 400 gives column 1 and row 1: 1 + 3 * 1 = 4.
    return c + columns * r;
}

// Tiles are numbered 0, then the primary's pictures, then each secondary's in order. internalIndex
// receives the picture's place within its stream, but several returns leave it untouched, so
// callers must initialise it.
int get_frame_index_from_hit_pos(int g, int* internalIndex)
{
    vtrace(4, "get_frame_index_from_hit_pos, enter, hit_pos: %d", g);
    const auto m = StreamGroup::shared().members();
    if (!m->primary) return 0;
    ConferenceStream& primary = *m->primary;
    if (LayoutState::shared().layoutStyle == 4) {
        const int talker = primary.fields().activeTalker;
        if (talker == 0) return primary.fields().docShare ? g : g + 1;
        if (g == 0) return 0;
        int number = 1;
        for (const auto& s : m->secondary) {
            if (!s || s->frameIndex() == talker) continue;
            if (number == g) return s->frameIndex();
            // A stream takes as many numbers as it has pictures, and only its first one matches
            // here. Without a match the general search below runs with g unchanged.
            number += int(s->fields().pictureCount);
        }
    }
    if (g == 0) return 0;
    const int own = int(primary.fields().pictureCount);
    if (g <= own) {
        if (internalIndex) *internalIndex = g - 1;
        return primary.frameIndex();
    }
    // From here g counts from 1 within the secondaries. With one own picture and a first secondary
    // of two, tile 3 becomes 2 and gives that secondary with internal index 1.
    g -= own;
    int last = 1;
    for (const auto& s : m->secondary) {
        if (!s) continue;
        last = s->frameIndex();
        const int count = int(s->fields().pictureCount);
        if (count >= g) {
            if (internalIndex) *internalIndex = g - 1;
            vtrace(4, "get_frame_index_from_hit_pos, internal index: %d, frame_index: %d", g - 1, s->frameIndex());
            return s->frameIndex();
        }
        g -= count;
    }
    vtrace(4, "get_frame_index_from_hit_pos, return default");
    if (internalIndex) *internalIndex = 0;
    return last;
}

int set_screen_mouse_down(MouseDownCallback callback)
{
    vtrace(3, "set_screen_mouse_down, click screen_mouse_down: %d", callback ? 1 : 0);
    std::lock_guard guard(callbackLock);
    callbackSlot() = std::move(callback);
    return 0;
}

int pjmedia_vid_mouse_down(int w, int h, int wx, int wy, int mx, int my)
{
    vtrace(3, "pjmedia_vid_mouse_down, w: %d, h: %d, x: %d, y: %d, m_x: %d, m_y: %d", w, h, wx, wy, mx, my);
    const auto m = StreamGroup::shared().members();
    if (!m->primary || w <= 0 || h <= 0) return 0;
    ConferenceStream& primary = *m->primary;
    LayoutState& layout = LayoutState::shared();
    const uint32_t W = primary.fields().frameWidth, H = primary.fields().frameHeight;
    // A negative size becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned value.
    const uint32_t rw = uint32_t(std::max(primary.fields().decodeWidth.load(), 0));
    const uint32_t rh = uint32_t(std::max(primary.fields().decodeHeight.load(), 0));
    if (rw > 2 * W && H > 0) {
        const uint32_t aw = 2 * ((2 * W * uint32_t(w) * rh) / rw / H);
        vtrace(4, "pjmedia_vid_mouse_down, render_width: %u, width: %u, offset: %d, a_w: %u", rw, 2 * W, 0, aw);
        // Compared as signed 64-bit values, since aw may exceed w and an unsigned difference would
        // wrap.
        if (int64_t(w) - int64_t(aw) >= 2) {
            const int offset = (w - int(aw)) / 2;
            if (mx < offset || mx > offset + int(aw)) {
                vtrace(4, "pjmedia_vid_mouse_down, click outside, offset: %d, a_w: %u", offset, aw);
                return 0;
            }
            // From here on mx and w refer to the picture without its bars, for the callback too: w
            // 1920 and aw 1440 give offset 240, so mx 300 becomes 60. wx keeps its window value.
            mx -= offset;
            w = int(aw);
            vtrace(4, "pjmedia_vid_mouse_down, click inside, w: %d, m_x: %d", w, mx);
        }
    }
    const int n = videosWithShare(*m);
    const int style = layout.layoutStyle;
    const MouseDownCallback callback = currentCallback();
    if (style == kHomeStyle || style == kTopStripStyle) {
        // The inset is the top-left fifth in each direction; the products are 64-bit so they
        // cannot overflow.
        const bool inInset = int64_t(5) * mx < w && int64_t(5) * my < h;
        if (callback) {
            // Scales a click in the inset to the whole window: 100 becomes 500.
            if (inInset) callback(w, h, 5 * wx, 5 * wy, 5 * mx, 5 * my);
            else callback(w, h, wx, wy, mx, my);
        } else if (inInset) {
            layout.isShowLocalVid = layout.isShowLocalVid == 0 ? 1 : 0;
        }
        return 0;
    }
    // Clicks on the border itself count as outside, and the callback is not told.
    if (!(mx > 0 && mx < w && my > 0 && my < h)) {
        vtrace(4, "pjmedia_vid_mouse_down, click outside");
        return 0;
    }
    vtrace(4, "pjmedia_vid_mouse_down, click inside");
    if (primary.fields().docShare) {
        vtrace(4, "pjmedia_vid_mouse_down, desktop sharing, ignore position");
        return 0;
    }
    bool loggedOneTwo = false;
    if (style == kSingleSpeakerStyle) {
        askSize(*m, primary.fields().activeTalker, W, H);
        pjmedia_vid_set_display_layout_mode(layout.layoutStyleDemo ? 0 : kGridLayoutStyle);
        // Reads layoutStyle again, as `style` still holds the value from before the mode call.
        request_group_use_size_by(layout.layoutStyle);
    } else if (style >= 2 && style <= 5) {
        const int k = smallTileAt(style, w, h, mx, my, n);
        if (k >= 0) {
            const int remote = remoteIndexOfSmallTile(primary, k);
            vtrace(4, "pjmedia_vid_mouse_down, calling pjmedia_vid_fix_speaker_screen, hit_pos: %d, remote_index: %d", k,
                   remote);
            // No change of speaker here: the click goes on to the end of the method, where the pin
            // is cleared and the callback runs.
            if (remote < 0 || remote == primary.fields().activeTalker) {
                vtrace(4, "pjmedia_vid_mouse_down, 1.2, w: %d, h: %d", w, h);
                loggedOneTwo = true;
            } else {
                // The present talker is asked for small-tile size before the call that pins the
                // new one.
                askSize(*m, primary.fields().activeTalker, 2 * W / 5, 2 * H / 5);
                pjmedia_vid_fix_speaker_screen(&primary, remote);
                vtrace(4, "pjmedia_vid_mouse_down, 1.1, w: %d, h: %d", w, h);
                request_group_use_size_by(layout.layoutStyle);
                primary.fields().screenAdjustCount = 0;
                // Leaves before the end of the method, which would set pinnedSpeaker to -1.
                return 0;
            }
        }
    } else if (style == kGridLayoutStyle) {
        vtrace(4, "pjmedia_vid_mouse_down, style = 6, x1: %d, Y1: %d", mx, my);
        const int t = tileCount(*m);
        const int g = gridTileAt(w, h, mx, my, t);
        // Five tiles fill a grid of six cells, so a click on the last cell reaches only the
        // callback and the layout stays.
        if (g < 0 || g >= t) {
            vtrace(4, "pjmedia_vid_mouse_down, 1.0.1, invalid hit pos:");
            if (callback) callback(w, h, wx, wy, mx, my);
            return 0;
        }
        vtrace(4, "pjmedia_vid_mouse_down, 1.1, hit_pos: %d", g);
        int internal = 0;
        const int f = get_frame_index_from_hit_pos(g, &internal);
        vtrace(4, "pjmedia_vid_mouse_down, 1.2, internal_index: %d", internal);
        // The chosen picture will fill the window, so it is asked for at full size, twice W and H.
        askSize(*m, f, 2 * W, 2 * H);
        primary.fields().remoteLayoutStyle = internal;
        pjmedia_vid_fix_speaker_screen(&primary, f);
        pjmedia_vid_set_display_layout_mode(kSingleSpeakerStyle);
        vtrace(4, "pjmedia_vid_mouse_down, 1.6");
        request_group_use_size_by(layout.layoutStyle);
        primary.fields().screenAdjustCount = 0;
    }
    if (!loggedOneTwo) vtrace(4, "pjmedia_vid_mouse_down, 1.3, w: %d, h: %d", w, h);
    primary.fields().pinnedSpeaker = -1;
    if (callback) callback(w, h, wx, wy, mx, my);
    return 0;
}

}  // namespace lumoro::videoengine
