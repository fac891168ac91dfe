#pragma once
// A download queue over a folder of real files: an item's picture is its
// local file when that is there, else "<identifier>.png" of the served
// folder, read on a background queue. Items can be held back and released
// one by one, to finish them in a chosen order.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "uikit/images/DownloadItem.h"

namespace uikit_test {

class FileDownloadQueue : public lumoro::DownloadQueue {
public:
    explicit FileDownloadQueue(std::filesystem::path served) : served_(std::move(served)) {}

    void add(const lumoro::DownloadItemPtr& item) override {
        std::lock_guard lock(mutex_);
        added.push_back(item);
        if (holding) held.push_back(item);
        else fetch(item);
    }
    void remove(const lumoro::DownloadItemPtr& item) override {
        std::lock_guard lock(mutex_);
        removed.push_back(item);
        held.erase(std::remove(held.begin(), held.end(), item), held.end());
    }
    // Finishes a held item now.
    void release(const lumoro::DownloadItemPtr& item) {
        std::lock_guard lock(mutex_);
        held.erase(std::remove(held.begin(), held.end(), item), held.end());
        fetch(item);
    }

    bool holding = false;
    std::vector<lumoro::DownloadItemPtr> added, removed, held;

private:
    void fetch(const lumoro::DownloadItemPtr& item) {
        std::filesystem::path local = item->localPath();
        std::filesystem::path remote = served_ / (std::to_string(item->identifier()) + ".png");
        plat::DispatchQueue::global()->async([item, local, remote] {
            std::error_code error;
            auto path = std::filesystem::is_regular_file(local, error) ? local : remote;
            std::ifstream in(path, std::ios::binary);
            if (!in) return item->finish(std::nullopt);
            item->finish(std::string(std::istreambuf_iterator<char>(in), {}));
        });
    }

    std::mutex mutex_;
    std::filesystem::path served_;
};

}  // namespace uikit_test
