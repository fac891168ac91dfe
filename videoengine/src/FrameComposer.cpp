#include "videoengine/FrameComposer.h"

#include <algorithm>
#include <cstring>

#include "videoengine/AudioOnlyTiles.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LabelImages.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/Trace.h"
#include "videoengine/VideoCounts.h"

namespace lumoro::videoengine {
namespace {

constexpr int kLabelInset = 5;
constexpr int kTinyPicture = 4;

ConferenceStream* streamAt(const GroupMembers& m, int frameIndex)
{
    if (m.primary && m.primary->frameIndex() == frameIndex) return m.primary.get();
    for (const auto& s : m.secondary) {
        if (s && s->frameIndex() == frameIndex) return s.get();
    }
    return nullptr;
}

std::vector<std::shared_ptr<const TextImage>> labelsOf(ConferenceStream* stream, int slot, int fw, int fh)
{
    std::vector<std::shared_ptr<const TextImage>> labels;
    if (stream) {
        std::lock_guard guard(stream->fields().lock);
        for (const auto& text : stream->fields().labels) labels.push_back(LabelImages::shared().image(text, fw, fh));
    } else if (const auto tile = AudioOnlyTiles::shared().atFrameIndex(slot)) {
        labels.push_back(tile->labelImage);
    }
    return labels;
}

// The sub-picture p of a source carrying several, as cut by its sender.
TileRect subPicture(const TileSource& s, int p, TileSize tile, int fw)
{
    if (s.pictures <= 1 || tile.width == 0) return {0, 0, s.picture.width, s.picture.height};
    const int c = std::max(1, fw / int(tile.width));
    return {(p % c) * int(tile.width), (p / c) * int(tile.height), int(tile.width), int(tile.height)};
}

void stampLabel(const I420Picture& frame, const std::shared_ptr<const TextImage>& label, int x, int y, int centre)
{
    if (label) draw_text_YUV420P_2(label.get(), frame.width, frame.height, frame.y(), x, y, centre);
}

std::shared_ptr<const TextImage> labelFor(const TileSource& s, int p)
{
    return size_t(p) < s.labels.size() ? s.labels[size_t(p)] : nullptr;
}

// One step of the grid, in drawing order: a picture put into its tile less the
// margin, and then a label stamped (either may be absent).
struct GridStep {
    I420Picture picture;
    TileRect part, tile;
    TileMargin margin;
    std::shared_ptr<const TextImage> label;
    int labelX = 0, labelY = 0;
    bool stamped = false;
};

// Only the places no picture covers are made black: the pictures draw over every pixel of theirs.
void drawGrid(const I420Picture& frame, const std::vector<GridStep>& steps)
{
    std::vector<TileRect> covered;
    for (const GridStep& step : steps) {
        if (step.picture.data) covered.push_back(placedRect(frame, step.tile, step.margin));
    }
    frame.fillBlackOutside(covered);
    for (const GridStep& step : steps) {
        if (step.picture.data && !placePicture(step.picture, step.part, frame, step.tile, step.margin))
            frame.fillBlack(placedRect(frame, step.tile, step.margin));
        if (step.stamped) stampLabel(frame, step.label, step.labelX, step.labelY, 0);
    }
}

}  // namespace

CompositionScene gatherScene(ConferenceStream& primary, const GroupMembers& m)
{
    CompositionScene scene;
    const LayoutState& layout = LayoutState::shared();
    scene.w = primary.fields().frameWidth;
    scene.h = primary.fields().frameHeight;
    scene.style = layout.layoutStyle;
    scene.activeTalker = primary.fields().activeTalker;
    scene.docShare = primary.fields().docShare != 0;
    scene.dsShowVideo = layout.dsShowVideo != 0;
    scene.showLabels = EngineSettings::shared().showVideoLabel != 0;
    scene.videos = videoCount(m);
    scene.tiles = tileCount(m);
    scene.composition = compositionCount(m);
    scene.requested = {primary.fields().requestedWidth, primary.fields().requestedHeight};
    const int fw = int(2 * scene.w), fh = int(2 * scene.h);
    scene.localLabel = LabelImages::shared().image(EngineSettings::shared().label(), fw, fh);
    RemoteFrameTable& frames = primary.remoteFrames();
    for (int slot = 0; slot < kRemoteFrameSlots; ++slot) {
        const RemoteFrameSlot s = frames.slot(slot);
        if (!s.inUse) continue;
        TileSource source;
        source.slot = slot;
        source.picture = {frames.buffer(slot), int(s.width), int(s.height)};
        if (slot > 0) {
            source.stream = streamAt(m, slot);
            const int pictures = get_remote_index_vid_count(slot);
            source.pictures = std::max(pictures, 1);
            source.labels = labelsOf(source.stream, slot, fw, fh);
        }
        scene.sources.push_back(std::move(source));
    }
    for (const ActiveSubStream& r : primary.activeSubStreams()) {
        const RemoteFrameSlot s = frames.slot(r.frameIndex);
        if (!s.inUse) continue;
        TileSource source;
        source.slot = r.frameIndex;
        source.picture = {frames.buffer(r.frameIndex), int(s.width), int(s.height)};
        scene.sources.push_back(std::move(source));
    }
    return scene;
}

I420Picture FrameComposer::keep(const I420Picture& frame)
{
    const size_t bytes = I420Picture::bytes(frame.width, frame.height);
    if (kept_.size() < bytes) kept_.assign(bytes, 0);
    std::memcpy(kept_.data(), frame.data, bytes);
    return {kept_.data(), frame.width, frame.height};
}

I420Picture FrameComposer::ownPictureForTile(const I420Picture& frame, TileRect tile)
{
    const TileRect to = placedRect(frame, tile, kGridSeam);
    if (to.empty()) return {};
    const size_t bytes = I420Picture::bytes(to.width, to.height);
    if (ownTile_.size() < bytes) ownTile_.assign(bytes, 0);
    const I420Picture own{ownTile_.data(), to.width, to.height};
    // A grid's tile is at most half the frame: the frame is always scaled into it.
    if (!placePicture(frame, {0, 0, frame.width, frame.height}, own, {0, 0, to.width, to.height}, {})) return {};
    return own;
}

void FrameComposer::composeGrid(const I420Picture& frame, const CompositionScene& scene)
{
    if (scene.requested.width == 0 || !frame.usable()) return;
    const int tiles = scene.tiles + (scene.docShare ? 1 : 0);
    const TileRect first = gridTile(0, tiles, frame.width, frame.height);
    // This side's picture is the frame itself: drawn at its tile's size
    // before the frame is drawn over, then copied into its tile.
    const I420Picture own = ownPictureForTile(frame, first);
    std::vector<GridStep> steps;
    if (own.data) steps.push_back({own, {0, 0, own.width, own.height}, placedRect(frame, first, kGridSeam), {}});
    int e = 1;
    int labelX = first.x + kLabelInset;
    for (const TileSource& s : scene.sources) {
        if (s.slot != 0) continue;
        if (scene.docShare && scene.dsShowVideo && s.picture.width > 60 && s.picture.height > 60) {
            steps.push_back({s.picture, {0, 0, s.picture.width, s.picture.height},
                             gridTile(1, tiles, frame.width, frame.height), kGridSeam});
            labelX = first.width + kLabelInset;
        }
    }
    if (scene.docShare) e = 2;
    if (scene.showLabels) steps.push_back({{}, {}, {}, {}, scene.localLabel, labelX, first.y + kLabelInset, true});
    for (const TileSource& s : scene.sources) {
        if (s.slot == 0) continue;
        for (int p = 0; p < s.pictures; ++p, ++e) {
            const TileRect tile = gridTile(e, tiles, frame.width, frame.height);
            if (tile.y + tile.height > frame.height) break;
            if (s.picture.width < kTinyPicture || s.picture.height < kTinyPicture) continue;
            steps.push_back({s.picture, subPicture(s, p, scene.requested, frame.width), tile, kGridSeam,
                             labelFor(s, p), tile.x + kLabelInset, tile.y + kLabelInset, scene.showLabels});
        }
    }
    drawGrid(frame, steps);
}

int FrameComposer::composeMainPlusSmall(const I420Picture& frame, const CompositionScene& scene,
                                        ConferenceStream* primary)
{
    if (!frame.usable()) return 0;
    if (scene.composition < 2) {
        vtrace(5, "mix_screen exit0");
        return 1;
    }
    const I420Picture own = keep(frame);
    const int fw = frame.width, fh = frame.height;
    const uint32_t W = scene.w, H = scene.h;
    const TileSource* main = nullptr;
    if (scene.activeTalker > 0) {
        for (const auto& s : scene.sources) {
            if (s.slot == scene.activeTalker) main = &s;
        }
    }
    if (main && main->stream && primary) {
        TileSize size{2 * W, 2 * H};
        if (scene.style == 4) size = scene.videos > 6 ? TileSize{6 * W / 5, 6 * H / 5} : TileSize{8 * W / 5, 8 * H / 5};
        if (scene.style == 5) size = {8 * W / 5, 8 * H / 5};
        if (scene.style == kTopStripStyle) size = {2 * W - scene.requested.width, 2 * H - scene.requested.height};
        LayoutState::shared().recordEncodeSize(main->stream->frameIndex(), size.width, size.height);
        pjmedia_vid_stream_set_sec_size2(main->stream, size.width, size.height);
    }
    if (scene.style != kSingleSpeakerStyle) makeThumbnail(own, primary);
    frame.fillBlack();
    const TileRect rect = mainRect(scene.style, scene.videos, fw, fh, main != nullptr);
    if (main) {
        fitPicture(main->picture, frame, rect);
    } else if (scene.style == 4 || scene.style == 5 || scene.style == kTopStripStyle) {
        placePicture(own, {0, 0, own.width, own.height}, frame, rect, {});
    } else {
        std::memcpy(frame.data, own.data, I420Picture::bytes(fw, fh));
    }
    if (scene.showLabels) {
        const int x = scene.style == 5 ? int(4 * W / 5) + kLabelInset : int(W) + kLabelInset;
        stampLabel(frame, main ? labelFor(*main, 0) : scene.localLabel, x, rect.y + kLabelInset, 1);
    }
    if (scene.style == kSingleSpeakerStyle) {
        for (const auto& s : scene.sources) {
            if (!s.stream) continue;
            LayoutState::shared().recordEncodeSize(s.stream->frameIndex(), 2 * W / 5, 2 * H / 5);
            pjmedia_vid_stream_set_sec_size2(s.stream, 2 * W / 5, 2 * H / 5);
        }
        return 0;
    }
    drawSmallTiles(frame, scene);
    return 0;
}

void FrameComposer::makeThumbnail(const I420Picture& own, ConferenceStream* primary)
{
    const int tw = own.width / 5 & ~1, th = own.height / 5 & ~1;
    const size_t bytes = I420Picture::bytes(tw, th);
    if (thumbnail_.size() < bytes) thumbnail_.assign(bytes, 0);
    thumb_ = {thumbnail_.data(), tw, th};
    if (!placePicture(own, {0, 0, own.width, own.height}, thumb_, {0, 0, tw, th}, {})) thumb_ = {};
    if (!primary || !thumb_.data) return;
    std::memcpy(primary->remoteFrames().buffer(0), thumb_.data, bytes);
    primary->remoteFrames().setPicture(0, uint32_t(tw), uint32_t(th));
}

void FrameComposer::drawSmallTiles(const I420Picture& frame, const CompositionScene& scene)
{
    const int fw = frame.width, fh = frame.height;
    const int n = scene.videos + (scene.docShare && scene.dsShowVideo ? 1 : 0);
    int count = 0;
    for (const auto& s : scene.sources) {
        if (s.slot != scene.activeTalker) count += s.pictures;
    }
    int k = 0;
    for (const auto& s : scene.sources) {
        if (s.slot == scene.activeTalker) continue;
        const I420Picture& shown = s.slot == 0 ? thumb_ : s.picture;
        if (shown.width <= kTinyPicture || shown.height <= kTinyPicture) continue;
        for (int p = 0; p < s.pictures; ++p, ++k) {
            const TileRect tile = scene.style == kTopStripStyle
                                      ? stripTile(k, count, int(scene.requested.width), int(scene.requested.height), fw, fh)
                                      : smallTile(scene.style, k, n, fw, fh);
            if (tile.empty()) return;
            const I420Picture& picture = s.slot == 0 ? thumb_ : s.picture;
            const TileRect part = s.slot == 0 ? TileRect{0, 0, picture.width, picture.height}
                                              : subPicture(s, p, scene.requested, fw);
            frame.fillBlack(tile);
            placePicture(picture, part, frame, tile, kSmallTileBorder);
            if (scene.showLabels) {
                const auto label = s.slot == 0 ? scene.localLabel : labelFor(s, p);
                stampLabel(frame, label, tile.x + kLabelInset, tile.y + kLabelInset, 0);
            }
        }
    }
}

}  // namespace lumoro::videoengine
