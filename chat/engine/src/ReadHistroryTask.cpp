/*
 * Builds the read-history request for the dialog of the peer in the task parameters. execute looks
 * the conversation up in the store, tells the delegate that the task started and lets loop prepare
 * lastRequest_. With no conversation it reports completion straight away.
 */
#include "chat/engine/ReadHistroryTask.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/OVTaskRequest.h"

namespace lumoro {
namespace {

std::shared_ptr<SVPeer> peerOf(const TaskParams& params) {
    // A missing entry and one of another type both give null, which leaves the key empty and makes
    // execute skip the lookup.
    auto found = params.find("peer");
    return found == params.end() ? nullptr : std::dynamic_pointer_cast<SVPeer>(found->second);
}

}  // namespace

ReadHistroryTask::ReadHistroryTask(const TaskParams& params, uint64_t taskId)
    : ITaskRequest(params, taskId), peer_(peerOf(params)) {}

std::shared_ptr<ReadHistroryTask> ReadHistroryTask::initWithParams(const TaskParams& params) {
    return std::shared_ptr<ReadHistroryTask>(new ReadHistroryTask(params, OVTaskRequest::futureTaskId()));
}

std::shared_ptr<ReadHistroryTask> ReadHistroryTask::initWithParams(const TaskParams& params, uint64_t taskId) {
    OVTaskRequest::futureTaskId();  // drawn as for any new task, then replaced
    return std::shared_ptr<ReadHistroryTask>(new ReadHistroryTask(params, taskId));
}

std::string ReadHistroryTask::key() const {
    if (!peer_) return {};
    // A peer with user_id 42 and chat_id 0 gives its class name followed by ":42:0"; the class
    // name keeps peers of different kinds with equal numbers apart.
    return std::string(peer_->className()) + ":" + std::to_string(peer_->user_id) + ":" + std::to_string(peer_->chat_id);
}

void ReadHistroryTask::execute() {
    if (!conversation_ && peer_) {
        if (auto store = ChatEngine::store()) conversation_ = store->selectConversation(*peer_);
    }
    auto self = shared_from_this();
    if (conversation_) {
        if (auto observer = delegate()) observer->didStartTaskRequest(self);
        loop(0);
    } else if (auto observer = delegate()) {
        observer->didCompleteTaskRequest(self);
    }
}

void ReadHistroryTask::loop(int32_t offset) {
    if (type(*conversation_) == dialog_type::kSecret) {
        // Secret dialogs get no request, and one left by an earlier run is cleared.
        lastRequest_.reset();
        return;
    }
    lastRequest_ = TLAPI_messages_readHistory::create(inputPeer(*conversation_), conversation_->top_message, offset);
}

}  // namespace lumoro
