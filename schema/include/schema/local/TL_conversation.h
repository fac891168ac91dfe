#pragma once
// The local dialog record: the schema dialog plus the client's own dates and
// read marks. Only the schema fields and the dates go into its blob; the rest
// describes conversations of the service's own message model.

#include "schema/Generated.h"

namespace lumoro {

// The conference record of a conference dialog; defined by the conference code.
class lumConference;

class TL_conversation : public SVDialog {
public:
    static constexpr int32_t kConstructor = 5;

    int64_t last_message_date = 0;
    int32_t last_marked_message = 0;
    int64_t last_marked_date = 0;
    int32_t top_message_fake = 0;
    int64_t last_real_message_date = 0;

    // Not stored in the blob.
    std::string content;
    bool fake = false;
    int32_t dstate = 0;
    int32_t wType = 0;
    int32_t sync_message_id = 0;
    std::string mLocalUUID;
    std::string mRemoteUUID;
    bool mIsInvitedConference = false;
    // Set on conference dialogs (wType 2).
    std::shared_ptr<lumConference> conference;

    static std::shared_ptr<TL_conversation> create(std::shared_ptr<SVPeer> peer, int32_t top_message,
                                                   int32_t unread_count, int32_t last_message_date,
                                                   std::shared_ptr<SVPeerNotifySettings> notify_settings,
                                                   int32_t last_marked_message, int32_t top_message_fake,
                                                   int32_t last_marked_date);

    // Moves both the shown and the ordering date.
    void setLast_message_date(int64_t date);
    // A negative count is refused and the count stays as it was.
    void setUnread_count(int32_t count);

    const char* className() const override { return "TL_conversation"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

}  // namespace lumoro
