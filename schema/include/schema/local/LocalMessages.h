#pragma once
// The chat message as the client keeps it: the schema message plus a local
// id, a delivery state and a random id, and its forwarded, service and
// self-destructing kinds. Each kind writes its own record order.

#include <functional>
#include <memory>

#include "schema/Generated.h"

namespace lumoro {

// Records are made through shared pointers (create, the registry), so the
// delivery-state handler can hand on the very record that changed.
class TL_localMessage : public TL_message, public std::enable_shared_from_this<TL_localMessage> {
public:
    static constexpr int32_t kConstructor = 3;
    // Local ids are drawn above this value; anything below is a server id.
    static constexpr int32_t kFirstLocalId = 1500000000;
    enum DeliveryState : int32_t { kDelivered = 2, kSending = 4, kFailed = 8 };

    int32_t fakeId = 0;
    int32_t dstate = kDelivered;
    int64_t randomId = 0;

    // A message made with n_id 0 is known by its local id.
    static std::shared_ptr<TL_localMessage> create(int32_t n_id, int32_t from_id, std::shared_ptr<SVPeer> to_id,
                                                   bool n_out, bool unread, int32_t date, std::string message,
                                                   std::shared_ptr<SVMessageMedia> media, int32_t fakeId,
                                                   int64_t randomId, int32_t state);

    // Stores the state and, when it changes, tells the handler (the chat
    // engine announces the change to the screens).
    void setDstate(int32_t state);
    using DstateChangedHandler = std::function<void(TL_localMessage&)>;
    // Set once at start-up, before any message is made or read.
    static void setDstateChangedHandler(DstateChangedHandler handler);

    const char* className() const override { return "TL_localMessage"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;

protected:
    static int32_t chooseId(int32_t n_id, int32_t fakeId) { return n_id == 0 ? fakeId : n_id; }
};

class TL_destructMessage : public TL_localMessage {
public:
    static constexpr int32_t kConstructor = 4;
    int32_t destruction_time = 0;

    static std::shared_ptr<TL_destructMessage> create(int32_t n_id, int32_t from_id, std::shared_ptr<SVPeer> to_id,
                                                      bool n_out, bool unread, int32_t date, std::string message,
                                                      std::shared_ptr<SVMessageMedia> media, int32_t destruction_time,
                                                      int64_t randomId, int32_t fakeId, int32_t dstate);

    const char* className() const override { return "TL_destructMessage"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

class TL_localMessageForwarded : public TL_localMessage {
public:
    static constexpr int32_t kConstructor = 7;
    int32_t fwd_n_id = 0;

    static std::shared_ptr<TL_localMessageForwarded> create(int32_t n_id, int32_t fwd_from_id, int32_t fwd_date,
                                                            int32_t from_id, std::shared_ptr<SVPeer> to_id, bool n_out,
                                                            bool unread, int32_t date, std::string message,
                                                            std::shared_ptr<SVMessageMedia> media, int32_t fakeId,
                                                            int64_t randomId, int32_t fwd_n_id, int32_t state);

    const char* className() const override { return "TL_localMessageForwarded"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

// Carries an action instead of text and media. Its record has no random id:
// the value is kept on the object but not written, and stored service
// messages depend on that form.
class TL_localMessageService : public TL_localMessage {
public:
    static constexpr int32_t kConstructor = 8;

    static std::shared_ptr<TL_localMessageService> create(int32_t n_id, int32_t from_id, std::shared_ptr<SVPeer> to_id,
                                                          bool n_out, bool unread, int32_t date,
                                                          std::shared_ptr<SVMessageAction> action, int32_t fakeId,
                                                          int64_t randomId, int32_t dstate);

    const char* className() const override { return "TL_localMessageService"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

}  // namespace lumoro
