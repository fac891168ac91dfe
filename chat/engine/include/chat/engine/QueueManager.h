#pragma once
// The upload queue: one upload at a time, in the order added, on a thread of
// its own; and the transport the uploads send their parts through.

#include <memory>

#include "chat/engine/UploadOperation.h"
#include "chat/engine/UploadPartTransport.h"
#include "platform/core/DispatchQueue.h"

namespace lumoro {

class QueueManager {
public:
    static QueueManager& sharedManager();
    void add(const std::shared_ptr<UploadOperation>& operation);
    plat::DispatchQueuePtr queue() const { return queue_; }

    // Null: no transport, every upload fails at once.
    static void setTransport(std::shared_ptr<UploadPartTransport> transport);
    static std::shared_ptr<UploadPartTransport> transport();

private:
    QueueManager();
    plat::DispatchQueuePtr queue_;
};

}  // namespace lumoro
