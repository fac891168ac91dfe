#include "videoengine/HomeMosaic.h"

#include <algorithm>
#include <cstring>

#include "videoengine/ConferenceStream.h"
#include "videoengine/KeepRatioScaler.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/LocalInset.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kUnusable = 5;

ConferenceStream* streamWithIndex(const GroupMembers& m, int frameIndex)
{
    for (const auto& s : m.secondary) {
        if (s && s->frameIndex() == frameIndex) return s.get();
    }
    return m.primary.get();
}

TileRect sourcePart(const TileSource& s, int p, int rw, int rh, int columns)
{
    if (s.pictures <= 1) return {0, 0, s.picture.width, s.picture.height};
    return {(p % columns) * rw, (p / columns) * rh, rw, rh};
}

}  // namespace

TileRect HomeMosaic::tilePosition(int e, int mode, int hostStyle, int rw, int rh, int fw, int fh)
{
    const int columns = std::max(1, fw / std::max(rw, 1));
    int x = (e % columns) * rw, y = (e / columns) * rh;  // modes 1, 2, 4, 5, and home without a known host layout
    if (mode == 3) x = fw - rw, y = e * rh;
    if (mode == 0 && hostStyle == 3) x = 0, y = e * rh;
    if (mode == 0 && hostStyle == 2) x = e * rw, y = fh - rh;
    if (mode == 0 && (hostStyle == 4 || hostStyle == 5)) x = fw - rw, y = e * rh;
    x = std::min(x, fw - rw);
    if (y > fh - rh) {
        vtrace(5, "mix_screen_to_size enter, 4.2.1, y_pos: %d", y);
        y = fh - rh;
    }
    return {x, y, rw, rh};
}

void HomeMosaic::makeThumbnail(const I420Picture& own, ConferenceStream& primary, std::pair<int, int> lastShown)
{
    if (lastShown.first <= 0 || lastShown.second <= 0) return;
    const TileSize size = localInsetSize(lastShown.first, lastShown.second);
    const int tw = int(size.width), th = int(size.height);
    if (tw < 4 || th < 4) return;
    const I420Picture thumb{primary.remoteFrames().buffer(0), tw, th};
    if (placePicture(own, {0, 0, own.width, own.height}, thumb, {0, 0, tw, th}, {}))
        primary.remoteFrames().setPicture(0, uint32_t(tw), uint32_t(th));
}

bool HomeMosaic::compose(const I420Picture& frame, const CompositionScene& scene, ConferenceStream& primary,
                         std::pair<int, int> lastShown)
{
    const int fw = frame.width, fh = frame.height;
    const auto members = StreamGroup::shared().members();
    // The leg at frame index 1 is asked for the whole picture (repeats go out only every 50th time).
    ConferenceStream* first = streamWithIndex(*members, 1);
    LayoutState::shared().recordEncodeSize(1, uint32_t(fw), uint32_t(fh));
    if (first) pjmedia_vid_stream_set_sec_size2(first, uint32_t(fw), uint32_t(fh));
    const int rw = int(scene.requested.width) & ~1, rh = int(scene.requested.height) & ~1;
    if (rw < 4 || rh < 4 || !frame.usable() || I420Picture::bytes(fw, fh) < 10000) {
        vtrace(5, "mix_screen, invalid frame size or type");
        return false;
    }
    if (scene.composition < 2) return false;
    const int columns = std::max(1, fw / rw);
    const size_t bytes = I420Picture::bytes(fw, fh);
    if (kept_.size() < bytes) kept_.assign(bytes, 0);
    if (scratch_.empty()) scratch_.assign(kKeepRatioScratchBytes, 0);
    std::memcpy(kept_.data(), frame.data, bytes);
    const I420Picture own{kept_.data(), fw, fh};
    const int mode = primary.fields().encodeSizeMode;
    const bool whole = mode == 0 || ((mode == 1 || mode == 2) && rw == fw);
    if (whole) {
        makeThumbnail(own, primary, lastShown);
    } else {
        frame.fillBlack();
        I420ScaleKeepRatio(own.y(), own.u(), own.v(), fw, fh, scratch_.data(), frame.data, rw, rh, fw, fh, 0, 0);
    }
    int e = ((mode == 1 || mode == 2) && rw < fw) ? 1 : 0;
    const int hostStyle = LayoutState::shared().hostLayoutStyle;
    const int chosen = primary.fields().remoteLayoutStyle;
    if (mode == 0 && chosen > 0 && scene.composition > 2) {
        int sum = 0;
        for (const TileSource& s : scene.sources) {
            if (s.slot <= 0) continue;
            sum += s.pictures;
            if (sum != chosen) continue;
            vtrace(5, "mix_screen_to_size copy remote main, vid_count: %d, i1: %d, remote_layout_style: %d", sum, s.slot,
                   chosen);
            placePicture(s.picture, {0, 0, s.picture.width, s.picture.height}, frame, {0, 0, fw, fh}, {});
            break;
        }
        if (hostStyle == kSingleSpeakerStyle) return true;
    }
    for (const TileSource& s : scene.sources) {
        // The primary leg's own picture came from the composing side: it is not sent back.
        if (s.slot <= 0 || s.slot == primary.frameIndex()) continue;
        if (s.picture.width < kUnusable || s.picture.height < kUnusable) continue;
        for (int p = 0; p < s.pictures; ++p, ++e) {
            const TileRect tile = tilePosition(e, mode, hostStyle, rw, rh, fw, fh);
            placePicture(s.picture, sourcePart(s, p, rw, rh, columns), frame, tile, kGridSeam);
        }
    }
    return true;
}

}  // namespace lumoro::videoengine
