#pragma once
// A download queue that holds every item until the test finishes it with
// the bytes it chooses.

#include <mutex>
#include <vector>

#include "uikit/images/DownloadItem.h"

namespace media_test {

class HeldDownloads : public lumoro::DownloadQueue {
public:
    void add(const lumoro::DownloadItemPtr& item) override {
        std::lock_guard lock(mutex);
        held.push_back(item);
    }
    void remove(const lumoro::DownloadItemPtr&) override {}
    std::mutex mutex;
    std::vector<lumoro::DownloadItemPtr> held;
};

}  // namespace media_test
