#pragma once
// The process-wide group of video streams (`lumoro_vid_stream_group`): one
// primary, whose picture is sent and whose table holds the tiles of all the
// others, and up to 36 secondary streams in slots 0 to 35 (further
// participants, downstream relay legs, sub-streams, a call's slides line).
// The first stream becomes the primary; later ones take the lowest free
// slot, and a 37th secondary stays outside the group. When the primary
// leaves, the secondary in the lowest slot becomes primary, continues at
// the old primary's sequence number + 200, and every stream is sent the
// reset command. The group also keeps the 1000-packet sent and relay stores.
//
// Threads: joining and leaving run on the caller's thread (the SIP stack's);
// the receive callbacks, the sending threads and the display read the
// members through `members()`, a snapshot that holds its streams: a stream
// that leaves is freed only when the last snapshot holding it is gone.

#include <array>
#include <functional>
#include <memory>
#include <mutex>

#include "videoengine/PacketStore.h"

namespace lumoro::videoengine {

class ConferenceStream;

inline constexpr int kSecondarySlots = 36;

struct GroupMembers {
    std::shared_ptr<ConferenceStream> primary;
    std::array<std::shared_ptr<ConferenceStream>, kSecondarySlots> secondary{};
    int secondaryCount = 0;

    // The primary (when there is one), then each occupied slot in order.
    void forEach(const std::function<void(ConferenceStream&)>& visit) const;
    int lowestSecondary() const;
};

class StreamGroup {
public:
    static StreamGroup& shared();

    std::shared_ptr<const GroupMembers> members() const;
    std::shared_ptr<ConferenceStream> primary() const;
    int secondaryCount() const;
    // The last slides line's stream that joined (`slides_share_stream`), while it lives.
    std::shared_ptr<ConferenceStream> slidesStream() const;

    void join(const std::shared_ptr<ConferenceStream>& stream);
    void leave(ConferenceStream& stream);

    // The primary's and every secondary's picture count, plus the primary's
    // sub-stream receivers in use.
    int pictureCount() const;

    PacketStore& sentStore() { return sent_; }
    PacketStore& relayStore() { return relay_; }

private:
    StreamGroup();
    void publish(std::shared_ptr<const GroupMembers> members);
    void joinLayoutSix(const GroupMembers& members);
    void leaveAsPrimary(ConferenceStream& stream, GroupMembers next);
    void leaveAsSecondary(ConferenceStream& stream, GroupMembers next);
    void afterLeave(const GroupMembers& members);

    mutable std::mutex lock_;    // the snapshot pointer
    std::mutex changes_;         // one join or leave at a time
    std::shared_ptr<const GroupMembers> members_;
    std::weak_ptr<ConferenceStream> slides_;  // under lock_
    PacketStore sent_{PacketStore::Kind::Sent};
    PacketStore relay_{PacketStore::Kind::Relay};
};

}  // namespace lumoro::videoengine
