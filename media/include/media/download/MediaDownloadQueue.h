#pragma once
// The chat's download queue: the kit's DownloadQueue as the application
// installs it (DownloadQueue::setShared). At most one download runs per file
// id; every item that asked for the same file hears the end of that download
// with the same result. A photo whose cache file is complete on disk is
// answered from the file; an item without a data centre completes at once
// with no result. Other downloads have no transport here (the chat's real
// media travel through the cloud file store) and stay loading until they
// are cancelled.
//
// All state is kept on the serial queue "DowloadQueue"; items report to their
// listeners on the main queue.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "uikit/images/DownloadItem.h"

namespace lumoro {

class MediaDownloadQueue : public DownloadQueue, public std::enable_shared_from_this<MediaDownloadQueue> {
public:
    static constexpr int32_t kPartSize = 65536;
    static constexpr const char* kQueueLabel = "DowloadQueue";

    MediaDownloadQueue();

    void add(const DownloadItemPtr& item) override;
    void remove(const DownloadItemPtr& item) override;

    // The running item of that file id; valid when asked on the queue itself.
    DownloadItemPtr find(int64_t identifier) const;
    const plat::DispatchQueuePtr& dispatcher() const { return queue_; }

    // Counts for tests and diagnostics, read on the queue.
    size_t queuedCount() const;
    size_t loadingCount() const;

    struct Operation;

private:
    void dequeue();
    void startOperation(const std::shared_ptr<Operation>& operation);
    void load(const std::shared_ptr<Operation>& operation);
    void operationComplete(const std::shared_ptr<Operation>& operation);
    void signalEnd(const std::shared_ptr<Operation>& operation);

    plat::DispatchQueuePtr queue_;
    std::vector<std::shared_ptr<Operation>> fileQueue_;
    std::map<int64_t, DownloadItemPtr> loading_;
};

}  // namespace lumoro
