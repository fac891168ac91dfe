/*
 * Runs downloads by file identifier on one serial queue, which orders the changes to the shared
 * state. fileQueue_ holds the operations not yet ended, waiting or started, and loading_ maps an
 * identifier to the item that now owns it. add() appends an operation and dequeue() starts those
 * whose identifier is free. startOperation() answers from a local file or goes on to load(), and
 * operationComplete() hands the result to the item and to others waiting for the same identifier,
 * then calls dequeue() again. remove() cancels an item and also goes through operationComplete()
 * if it was loading.
 */
#include "media/download/MediaDownloadQueue.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace lumoro {

struct MediaDownloadQueue::Operation {
    DownloadItemPtr item;
    std::optional<std::string> result;
    int32_t partSize = 0;
    int32_t maxPollSize = 1;
    int32_t partEnumerator = 0;
    bool started = false;
    bool ended = false;
};

MediaDownloadQueue::MediaDownloadQueue() : queue_(plat::DispatchQueue::serial(kQueueLabel)) {}

void MediaDownloadQueue::add(const DownloadItemPtr& item) {
    if (!item) return;
    // The task holds a shared pointer, so the queue object lives until it has run; the object must
    // therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    queue_->async([self, item] {
        auto operation = std::make_shared<Operation>();
        operation->item = item;
        // A size of 0 gives partSize 0 and one poll at a time; a size of, say, 9000 gives
        // kPartSize and up to five.
        operation->partSize = item->size() != 0 ? kPartSize : 0;
        operation->maxPollSize = operation->partSize != 0 ? 5 : 1;
        self->fileQueue_.push_back(operation);
        self->dequeue();
    });
}

void MediaDownloadQueue::dequeue() {
    for (const auto& operation : fileQueue_) {
        if (operation->started) continue;
        int64_t id = operation->item->identifier();
        // A second item with the same identifier stays unstarted here. It needs no download of its
        // own, as operationComplete() gives it the result of the running one.
        if (loading_.count(id)) continue;
        loading_[id] = operation->item;
        operation->started = true;
        startOperation(operation);
    }
}

namespace {

std::optional<std::string> readFile(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

void MediaDownloadQueue::startOperation(const std::shared_ptr<Operation>& operation) {
    const DownloadItemPtr& item = operation->item;
    if (item->fileType() == 0) {
        std::optional<std::string> data = readFile(item->localPath());
        // A cache file shorter than the picture's size is a broken download.
        if (data && !data->empty() && (item->size() < 1 || data->size() >= static_cast<size_t>(item->size()))) {
            operation->result = std::move(data);
            return signalEnd(operation);
        }
    }
    load(operation);
}

void MediaDownloadQueue::load(const std::shared_ptr<Operation>& operation) {
    // Without a data centre the operation ends at once, its result still empty.
    if (operation->item->dcId() == 0) return signalEnd(operation);
    // Parts would be asked of the data centre here; nothing answers them, so
    // the item stays loading until it is cancelled.
    LUM_LOG_INFO("download of file %lld waits: no transport for its parts",
                 static_cast<long long>(operation->item->identifier()));
}

void MediaDownloadQueue::signalEnd(const std::shared_ptr<Operation>& operation) {
    // The end is handled as a task of its own, after whatever is queued now.
    auto self = shared_from_this();
    // dequeue() may be walking fileQueue_ when this is called, and operationComplete() erases from
    // that list, so ending inside the same call would break the loop.
    queue_->async([self, operation] { self->operationComplete(operation); });
}

void MediaDownloadQueue::operationComplete(const std::shared_ptr<Operation>& completed) {
    // An operation cancelled by remove() while its end was still queued is already marked, and
    // must not be answered.
    if (completed->ended) return;
    completed->ended = true;
    int64_t id = completed->item->identifier();
    auto running = loading_.find(id);
    // The entry is dropped only if it belongs to this very item; another item that holds the
    // identifier keeps it.
    if (running != loading_.end() && running->second == completed->item) loading_.erase(running);
    std::vector<std::shared_ptr<Operation>> answered;
    for (const auto& operation : fileQueue_) {
        if (operation->item->identifier() != id) continue;
        if (operation != completed && operation->started) continue;  // a later download of its own
        answered.push_back(operation);
    }
    // Erased after the loop above, since erasing inside it would invalidate its iterator.
    std::erase_if(fileQueue_, [&](const auto& operation) {
        return std::find(answered.begin(), answered.end(), operation) != answered.end();
    });
    for (const auto& operation : answered) {
        operation->ended = true;
        operation->item->finish(completed->result, operation->item->errorType());
    }
    dequeue();
}

void MediaDownloadQueue::remove(const DownloadItemPtr& item) {
    if (!item) return;
    auto self = shared_from_this();
    queue_->async([self, item] {
        std::vector<std::shared_ptr<Operation>> cancelled;
        for (const auto& operation : self->fileQueue_)
            if (operation->item == item) cancelled.push_back(operation);
        if (cancelled.empty()) return;
        // The item's own operations leave the list first, so the operationComplete() call below
        // can't answer the cancelled item.
        std::erase_if(self->fileQueue_, [&](const auto& operation) { return operation->item == item; });
        bool wasRunning = false;
        for (const auto& operation : cancelled) {
            wasRunning = wasRunning || operation->started;
            operation->ended = true;
            operation->result.reset();
        }
        std::error_code ec;
        fs::remove(item->localPath(), ec);
        auto running = self->loading_.find(item->identifier());
        if (running != self->loading_.end() && running->second == item) {
            self->loading_.erase(running);
            // Whoever waited for the same file hears the end of this one: no result.
            auto ended = std::make_shared<Operation>();
            // This stand-alone operation is never in fileQueue_. With A loading and B waiting on
            // the same identifier, removing A makes B finish with no result instead of starting
            // its own download.
            ended->item = item;
            ended->started = true;
            self->operationComplete(ended);
        } else if (!wasRunning) {
            self->dequeue();
        }
    });
}

DownloadItemPtr MediaDownloadQueue::find(int64_t identifier) const {
    auto running = loading_.find(identifier);
    return running == loading_.end() ? nullptr : running->second;
}

size_t MediaDownloadQueue::queuedCount() const {
    size_t count = 0;
    // Runs behind the tasks already queued, so earlier add() calls are counted. Started operations
    // count too, until they end or are cancelled.
    queue_->sync([&] { count = fileQueue_.size(); });
    return count;
}

size_t MediaDownloadQueue::loadingCount() const {
    size_t count = 0;
    queue_->sync([&] { count = loading_.size(); });
    return count;
}

}  // namespace lumoro
