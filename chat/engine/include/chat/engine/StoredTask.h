#pragma once
// A queued task of the chat engine as the chat store keeps it: its id, the
// name of its kind and its parameters (schema objects by key). The task list
// makes its task objects from these and hands them back to be stored.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "schema/TLObject.h"

namespace lumoro {

using TaskParams = std::map<std::string, std::shared_ptr<TLObject>>;

struct StoredTask {
    // The only kind of task there is: reading a conversation's history
    // (params "peer": the conversation's peer).
    static constexpr const char* kReadHistoryTask = "ReadHistroryTask";

    uint32_t taskId = 0;
    std::string name = kReadHistoryTask;
    TaskParams params;
};

}  // namespace lumoro
