/*
 * Tracks downloads by remote name under a mutex: a successful begin() must be paired with end(),
 * which drops the entry or keeps its failure for stateOf(), and each change is posted on the main
 * thread.
 */
#include "store/DocumentDownloads.h"

#include "foundation/NotificationCenter.h"

namespace lumoro {

DocumentDownloads& DocumentDownloads::shared() {
    static DocumentDownloads downloads;
    return downloads;
}

bool DocumentDownloads::begin(const std::string& remoteName) {
    {
        std::lock_guard lock(mutex_);
        State& state = states_[remoteName];
        // A second begin() for a running download is refused, without a notification.
        if (state.downloading) return false;
        state = {true, {}};
    }
    // Posted after the lock is released, so mutex_ is not held during the call.
    changed(remoteName);
    return true;
}

void DocumentDownloads::end(const std::string& remoteName, const std::optional<std::string>& failure) {
    {
        std::lock_guard lock(mutex_);
        if (failure) states_[remoteName] = {false, *failure};
        else states_.erase(remoteName);
    }
    changed(remoteName);
}

DocumentDownloads::State DocumentDownloads::stateOf(const std::string& remoteName) const {
    std::lock_guard lock(mutex_);
    const auto found = states_.find(remoteName);
    return found == states_.end() ? State{} : found->second;
}

void DocumentDownloads::changed(const std::string& remoteName) const {
    NotificationCenter::defaultCenter().postOnMainThread(kDocumentDownloadChanged, remoteName);
}

}  // namespace lumoro
