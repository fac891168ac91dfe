#pragma once
// The values the conference engine keeps per stream beside the plain
// stream's: the tile and requested sizes, the picture counts, the roles and
// modes the control records set, the desktop-share and subscription state.
// Set by the control records (receive thread), the engine's callers and the
// group; read by every video thread: plain atomics, and a lock for the texts.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lumoro::videoengine {

struct StreamFields {
    static constexpr int kLabelSlots = 6;
    static constexpr size_t kMaxSubscriptions = 10;

    // Sizes: the tile is half the encoding size; the requested size is what
    // this stream's sender is asked to encode.
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    std::atomic<uint32_t> requestedWidth{0};
    std::atomic<uint32_t> requestedHeight{0};
    // The decoding port's picture size (command 0 adjusts it).
    std::atomic<int> decodeWidth{0};
    std::atomic<int> decodeHeight{0};

    std::atomic<uint32_t> pictureCount{1};
    std::atomic<uint32_t> presenterCount{0};

    std::atomic<int> isDownstream{0};     // 0 ordinary leg, 1 or 2 downstream
    std::atomic<int> isConf{0};
    std::atomic<int> isLumoro{1};
    std::atomic<int> mcu{1};
    std::atomic<int> sendBlack{0};        // audio-only: black pictures are sent
    std::atomic<int> showRemoteCam{0};
    std::atomic<int> showPrimary{0};
    std::atomic<int> showAll{0};
    std::atomic<int> dsPassthrough{0};
    std::atomic<int> isPresenting{0};
    std::atomic<int> presenterIndex{0};   // frame index of the stream sharing its desktop (0: none); kept only
    std::atomic<int> downShare{0};        // the primary's down-stream share flag
    std::atomic<int> encodeSizeMode{0};   // 0 to 5
    std::atomic<int> activeTalker{0};
    std::atomic<int> pinnedSpeaker{-1};
    std::atomic<int> remoteLayoutStyle{-1};
    std::atomic<int> antiPacketLoss{0};
    std::atomic<int> rtspCount{0};
    std::atomic<int> waitKeyframe{1};
    std::atomic<int> docShare{0};          // the primary: desktop or document sharing is shown
    std::atomic<int> followTalker{1};
    std::atomic<int> forwarding{0};         // remote-frame input is on
    // The last size sent by pjmedia_vid_stream_set_sec_size2, and how often it was asked again.
    std::atomic<uint32_t> lastSizeW{0};
    std::atomic<uint32_t> lastSizeH{0};
    std::atomic<uint32_t> sizeResendCount{0};
    std::atomic<uint32_t> screenAdjustCount{0};

    // Texts and lists, under `lock`.
    mutable std::mutex lock;
    std::string presenterId;                       // at most 11 characters
    std::array<std::string, kLabelSlots> labels;   // at most 99 each
    std::vector<int> subscriptions;                // frame indexes, at most 10
};

}  // namespace lumoro::videoengine
