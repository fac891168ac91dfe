#pragma once
// Participants heard but not seen, shown as black tiles with their label:
// 36 places, each holding the participant's call id, label (at most 98
// characters), its drawn label, the remote-frame slot of the primary that
// holds the tile, and a priority. While `display_audio_only_stream` is set
// they count as videos in the layouts.
//
// Thread-safe: the setters run on the SIP engine's threads, the composition
// reads a copy of the places.

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumoro::videoengine {

class TextImage;

inline constexpr int kAudioOnlyPlaces = 36;
inline constexpr size_t kAudioOnlyLabelChars = 98;

struct AudioOnlyTile {
    int callId = -1;
    std::string label;
    std::shared_ptr<const TextImage> labelImage;
    int frameIndex = -1;
    int priority = 0;
};

class AudioOnlyTiles {
public:
    static AudioOnlyTiles& shared();

    // pjmedia_vid_add_audio_only_stream: 1 when added, 0 when every place is taken or there is no primary.
    int add(int callId, const std::string& label, int priority);
    // pjmedia_vid_remove_audio_only_stream: 1 when found (its slot is released), else 0.
    int remove(int callId);
    std::vector<AudioOnlyTile> tiles() const;
    int occupied() const;
    // The tile holding a remote-frame slot, or null.
    std::shared_ptr<const AudioOnlyTile> atFrameIndex(int frameIndex) const;
    void clear();

private:
    mutable std::mutex lock_;
    std::array<std::shared_ptr<const AudioOnlyTile>, kAudioOnlyPlaces> places_{};
};

int pjmedia_vid_add_audio_only_stream(int callId, const std::string& label, int priority);
int pjmedia_vid_remove_audio_only_stream(int callId);

}  // namespace lumoro::videoengine
