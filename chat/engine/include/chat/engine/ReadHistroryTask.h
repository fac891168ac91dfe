#pragma once
// The task the conversation screen leaves when the user has read a
// conversation: it looks up the conversation's dialog and builds the request
// that marks the history read up to the top message (this client sends no
// requests, so the request is dropped and the task stays stored). A peer
// without a dialog ends the task at once.

#include <memory>
#include <string>

#include "chat/engine/ITaskRequest.h"
#include "schema/Schema.h"

namespace lumoro {

class ReadHistroryTask : public ITaskRequest {
public:
    static constexpr const char* kKind = StoredTask::kReadHistoryTask;

    // {"peer": the conversation's peer}; takes a new id.
    static std::shared_ptr<ReadHistroryTask> initWithParams(const TaskParams& params);
    // A stored task made again with its own id (a new id is still drawn).
    static std::shared_ptr<ReadHistroryTask> initWithParams(const TaskParams& params, uint64_t taskId);

    void execute() override;
    void deleteTask() override {}
    std::string kind() const override { return kKind; }
    std::string key() const override;

    std::shared_ptr<SVPeer> peer() const { return peer_; }
    std::shared_ptr<TL_conversation> conversation() const { return conversation_; }
    // The request built by the last run (null for a secret chat).
    std::shared_ptr<TLAPI_messages_readHistory> lastRequest() const { return lastRequest_; }

private:
    ReadHistroryTask(const TaskParams& params, uint64_t taskId);
    void loop(int32_t offset);

    std::shared_ptr<SVPeer> peer_;
    std::shared_ptr<TL_conversation> conversation_;
    std::shared_ptr<TLAPI_messages_readHistory> lastRequest_;
};

}  // namespace lumoro
