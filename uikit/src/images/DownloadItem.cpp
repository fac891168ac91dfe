/*
 * Carries one download from request to result and tells its listeners about it. start() hands the
 * item to the shared queue; progress and the end are reported through setProgress and finish.
 * State sits behind mutex_, while handlers are called on the main queue without that lock. finish
 * stores the outcome, and deliver then passes it on and empties the listener list. Cancelling
 * before delivery drops the listeners without calling their complete or error handlers.
 */
#include "uikit/images/DownloadItem.h"

#include <algorithm>

#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

// Guards gQueue. shared() returns a copy of the pointer, so a caller's queue stays alive even if
// setShared replaces it meanwhile.
std::mutex gQueueLock;
std::shared_ptr<DownloadQueue> gQueue;

}  // namespace

void DownloadEventListener::setCompleteHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    complete_ = std::move(handler);
}
void DownloadEventListener::setErrorHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    error_ = std::move(handler);
}
void DownloadEventListener::setProgressHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    progress_ = std::move(handler);
}
// Returns a copy, so the caller can run the handler without holding mutex_, and the handler itself
// may call clear().
DownloadEventListener::Handler DownloadEventListener::completeHandler() const {
    std::lock_guard lock(mutex_);
    return complete_;
}
DownloadEventListener::Handler DownloadEventListener::errorHandler() const {
    std::lock_guard lock(mutex_);
    return error_;
}
DownloadEventListener::Handler DownloadEventListener::progressHandler() const {
    std::lock_guard lock(mutex_);
    return progress_;
}
DownloadItemPtr DownloadEventListener::item() const {
    std::lock_guard lock(mutex_);
    return item_.lock();
}
void DownloadEventListener::clear() {
    // Moved out first: the handlers may own the last reference to whoever
    // is calling clear().
    Handler complete, error, progress;
    {
        std::lock_guard lock(mutex_);
        complete = std::move(complete_);
        error = std::move(error_);
        progress = std::move(progress_);
        item_.reset();
        complete_ = nullptr;
        error_ = nullptr;
        progress_ = nullptr;
    }
}

std::shared_ptr<DownloadQueue> DownloadQueue::shared() {
    std::lock_guard lock(gQueueLock);
    return gQueue;
}

void DownloadQueue::setShared(std::shared_ptr<DownloadQueue> queue) {
    std::lock_guard lock(gQueueLock);
    gQueue = std::move(queue);
}

DownloadItemPtr DownloadItem::photoItem(const SVPictureLocationPtr& location, int32_t size) {
    if (!location) return nullptr;
    auto item = std::make_shared<DownloadItem>();
    item->location_ = location;
    item->encrypted_ = location->local_id == -1;
    // Replaces the location's own extension, so a/b.jpg becomes a/b.tiff; a path without one gains
    // it.
    item->localPath_ = std::filesystem::path(location->path).replace_extension("tiff");
    item->size_ = size;
    item->dcId_ = location->dc_id;
    item->identifier_ = location->volume_id;
    item->uniqueKey_ = randStringWithLength(16);
    return item;
}

DownloadItemPtr DownloadItem::mediaItem(Kind kind, Media media) {
    auto item = std::make_shared<DownloadItem>();
    item->setMedia(kind, std::move(media));
    return item;
}

void DownloadItem::setMedia(Kind kind, Media media) {
    std::lock_guard lock(mutex_);
    kind_ = kind;
    identifier_ = media.id;
    accessHash_ = media.accessHash;
    dcId_ = media.dcId;
    size_ = media.size;
    localPath_ = std::move(media.localPath);
    encrypted_ = media.encrypted;
    uniqueKey_ = randStringWithLength(16);
}

std::filesystem::path DownloadItem::localPath() const {
    std::lock_guard lock(mutex_);
    return localPath_;
}

void DownloadItem::setLocalPath(std::filesystem::path path) {
    std::lock_guard lock(mutex_);
    localPath_ = std::move(path);
}

void DownloadItem::setReservedObject(std::any object) {
    std::lock_guard lock(mutex_);
    reserved_ = std::move(object);
}

std::any DownloadItem::reservedObject() const {
    std::lock_guard lock(mutex_);
    return reserved_;
}

void DownloadItem::addEvent(const DownloadEventListenerPtr& listener) {
    if (!listener) return;
    std::lock_guard lock(mutex_);
    // A listener added twice is kept once, so its handlers run once per event.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void DownloadItem::removeEvent(const DownloadEventListenerPtr& listener) {
    std::lock_guard lock(mutex_);
    std::erase(listeners_, listener);
}

std::vector<DownloadEventListenerPtr> DownloadItem::listeners() const {
    std::lock_guard lock(mutex_);
    return listeners_;
}

void DownloadItem::start() {
    {
        // The lock is held only for the state change, since localPath() below takes mutex_ itself.
        std::lock_guard lock(mutex_);
        state_ = Downloading;
    }
    auto queue = DownloadQueue::shared();
    if (!queue) {
        LUM_LOG_ERROR("no download queue: %s is not fetched", localPath().string().c_str());
        return;
    }
    queue->add(shared_from_this());
}

void DownloadItem::cancel() {
    std::vector<DownloadEventListenerPtr> dropped;
    {
        std::lock_guard lock(mutex_);
        state_ = Cancelled;
        // Listeners are swapped out under the lock but cleared after it: clearing destroys
        // handlers, and what they own may call back into this item.
        dropped.swap(listeners_);
    }
    if (auto queue = DownloadQueue::shared()) queue->remove(shared_from_this());
    for (auto& listener : dropped) listener->clear();
}

void DownloadItem::finish(std::optional<std::string> result, int32_t errorType) {
    {
        std::lock_guard lock(mutex_);
        // The first caller wins; a second finish, or one after cancel(), changes nothing.
        if (finished_ || state_ == Cancelled) return;
        finished_ = true;
    }
    // Runs unlocked, so it may use the locking accessors, and only on success. finished_ is
    // already set, so later progress reports are ignored.
    if (errorType == 0) willComplete();
    {
        std::lock_guard lock(mutex_);
        // cancel() can come in while willComplete runs, so the state is looked at again.
        if (state_ == Cancelled) return;
        state_ = Completed;
        if (errorType == 0) progress_ = 1;
        result_ = std::move(result);
        errorType_ = errorType;
    }
    auto self = shared_from_this();
    plat::dispatchMain([self] { self->deliver(); });
}

void DownloadItem::deliver() {
    std::vector<DownloadEventListenerPtr> listeners;
    bool failed;
    {
        std::lock_guard lock(mutex_);
        // Also catches a cancel that came after finish but before this ran on the main queue.
        if (state_ == Cancelled) return;
        // Taking the whole list means a listener is told of the end at most once; one added later
        // isn't told by this run.
        listeners.swap(listeners_);
        failed = errorType_ != 0;
    }
    auto self = shared_from_this();
    for (auto& listener : listeners) {
        auto handler = failed ? listener->errorHandler() : listener->completeHandler();
        if (handler) handler(self);
        // Dropping the handlers breaks the reference loop where a handler owns the object that
        // holds this item.
        listener->clear();
    }
}

void DownloadItem::setProgress(double progress) {
    std::vector<DownloadEventListenerPtr> listeners;
    {
        std::lock_guard lock(mutex_);
        if (finished_ || state_ == Cancelled) return;
        progress_ = std::clamp(progress, 0.0, 1.0);
        listeners = listeners_;
    }
    auto self = shared_from_this();
    plat::dispatchMain([self, listeners] {
        // The item may have been cancelled since the report. Listeners cleared meanwhile return no
        // handler and are skipped.
        if (self->downloadState() == Cancelled) return;
        for (auto& listener : listeners)
            if (auto handler = listener->progressHandler()) handler(self);
    });
}

double DownloadItem::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

void DownloadItem::pause() {
    std::lock_guard lock(mutex_);
    // Only a running download can be paused and only a paused one resumed, so a cancelled or
    // completed item isn't revived. The queue isn't told here.
    if (state_ == Downloading) state_ = Paused;
}

void DownloadItem::resume() {
    std::lock_guard lock(mutex_);
    if (state_ == Paused) state_ = Downloading;
}

std::optional<std::string> DownloadItem::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

int32_t DownloadItem::errorType() const {
    std::lock_guard lock(mutex_);
    return errorType_;
}

DownloadItem::State DownloadItem::downloadState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

}  // namespace lumoro
