/*
 * Keeps a fixed table of labelled tiles, one per call, that stand in the composed picture without
 * video of their own. Adding a tile takes a black picture slot and the picture size from the
 * primary stream and renders the label once; removing it hands the slot back to the primary
 * stream. Readers get copies or shared pointers, and lock_ covers every access to the table.
 */
#include "videoengine/AudioOnlyTiles.h"

#include "videoengine/ConferenceStream.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TextImage.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {

AudioOnlyTiles& AudioOnlyTiles::shared()
{
    // Never deleted, so the table stays usable for code that still runs while the process destroys
    // its statics.
    static AudioOnlyTiles* tiles = new AudioOnlyTiles();
    return *tiles;
}

int AudioOnlyTiles::add(int callId, const std::string& label, int priority)
{
    vtrace(3, "pjmedia_vid_add_audio_only_stream, call_id: %d, video_label: %s, priority: %d", callId, label.c_str(),
           priority);
    std::lock_guard guard(lock_);
    // A full table or a missing primary stream answers 0 before a slot is taken, so nothing has to
    // be undone.
    auto place = std::find(places_.begin(), places_.end(), nullptr);
    if (place == places_.end()) return 0;
    const auto primary = StreamGroup::shared().primary();
    if (!primary) return 0;
    auto tile = std::make_shared<AudioOnlyTile>();
    tile->callId = callId;
    tile->frameIndex = primary->takeBlackRemoteFrame();
    if (tile->frameIndex < 0) vtrace(3, "pjmedia_vid_add_audio_only_stream, no free picture slot, the tile is not drawn");
    tile->label = label.substr(0, kAudioOnlyLabelChars);
    // The fields hold half the picture's size: a frameWidth of 960 gives an fw of 1920.
    const int fw = int(2 * primary->fields().frameWidth), fh = int(2 * primary->fields().frameHeight);
    tile->labelImage = drawtext_init(fw, fh, kLabelColour, tile->label, defaultLabelFont(), kLabelFontSize);
    tile->priority = priority;
    *place = std::move(tile);
    return 1;
}

int AudioOnlyTiles::remove(int callId)
{
    vtrace(3, "pjmedia_vid_remove_audio_only_stream, call_id: %d", callId);
    std::lock_guard guard(lock_);
    for (auto& place : places_) {
        // Only the first match goes: add does not look for duplicates, so a call added twice needs
        // two removals.
        if (!place || place->callId != callId) continue;
        if (const auto primary = StreamGroup::shared().primary()) {
            // Slot 0 is not given back, nor is the negative index that add keeps when no slot was
            // free.
            if (place->frameIndex >= 1 && place->frameIndex < kRemoteFrameSlots) {
                vtrace(3, "pjmedia_vid_stream_release_remote_frame_index enter, index: %d", place->frameIndex);
                primary->remoteFrames().release(place->frameIndex);
            }
        } else {
            vtrace(3, "pjmedia_vid_stream_release_remote_frame_index stream is null");
        }
        vtrace(3, "pjmedia_vid_remove_audio_only_stream, found and remove stream");
        place.reset();
        return 1;
    }
    return 0;
}

std::vector<AudioOnlyTile> AudioOnlyTiles::tiles() const
{
    std::lock_guard guard(lock_);
    std::vector<AudioOnlyTile> out;
    for (const auto& p : places_) {
        if (p) out.push_back(*p);
    }
    return out;
}

int AudioOnlyTiles::occupied() const
{
    std::lock_guard guard(lock_);
    int n = 0;
    for (const auto& p : places_) n += p != nullptr;
    return n;
}

// The shared pointer keeps the tile alive for the caller even if it is removed from the table
// meanwhile.
std::shared_ptr<const AudioOnlyTile> AudioOnlyTiles::atFrameIndex(int frameIndex) const
{
    std::lock_guard guard(lock_);
    for (const auto& p : places_) {
        if (p && p->frameIndex == frameIndex) return p;
    }
    return nullptr;
}

void AudioOnlyTiles::clear()
{
    std::lock_guard guard(lock_);
    places_.fill(nullptr);
}

int pjmedia_vid_add_audio_only_stream(int callId, const std::string& label, int priority)
{
    return AudioOnlyTiles::shared().add(callId, label, priority);
}

int pjmedia_vid_remove_audio_only_stream(int callId) { return AudioOnlyTiles::shared().remove(callId); }

}  // namespace lumoro::videoengine
