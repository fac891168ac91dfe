/*
 * Delivers store notices to one listener and holds them back, in order, until there is one. The
 * mutex guards the listener and the held list, but the listener is called outside it, so it may
 * post notices itself.
 */
#include "store/StoreNotices.h"

#include "platform/core/Log.h"

namespace lumoro {

StoreNotices& StoreNotices::shared() {
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
    static StoreNotices* notices = new StoreNotices;
    return *notices;
}

void StoreNotices::post(StoreNotice notice) {
    LUM_LOG_WARN("store notice: %s %s", notice.title.c_str(), notice.text.c_str());
    Listener listener;
    {
        std::lock_guard guard(mutex_);
        if (!listener_) {
            held_.push_back(std::move(notice));
            return;
        }
        listener = listener_;
    }
    listener(notice);
}

void StoreNotices::post(StoreNotice::Kind kind, std::string title, std::string text) {
    StoreNotice notice;
    notice.kind = kind;
    notice.title = std::move(title);
    notice.text = std::move(text);
    post(std::move(notice));
}

void StoreNotices::setListener(Listener listener) {
    std::vector<StoreNotice> held;
    {
        std::lock_guard guard(mutex_);
        listener_ = listener;
        // Setting an empty listener leaves the held notices in place for the next one.
        if (listener_) held.swap(held_);
    }
    for (const StoreNotice& notice : held) listener(notice);
}

}  // namespace lumoro
