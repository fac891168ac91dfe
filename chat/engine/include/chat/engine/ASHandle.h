#pragma once
// Carries actor events to a watcher that may go away at any time: the
// handle holds it weakly, and an event for a watcher that is gone (or after
// `reset`) is dropped. Events call the watcher on the calling thread; with
// `releaseOnMainThread` the reference an event took is let go on the main
// queue, so the watcher's last reference never ends on a worker thread.

#include <memory>
#include <mutex>

#include "chat/engine/ASWatcher.h"

namespace lumoro {

class ASHandle {
public:
    explicit ASHandle(const std::shared_ptr<ASWatcher>& delegate, bool releaseOnMainThread = false);

    void reset();
    bool hasDelegate() const;
    std::shared_ptr<ASWatcher> delegate() const;
    void setDelegate(const std::shared_ptr<ASWatcher>& delegate);
    bool releaseOnMainThread() const;
    void setReleaseOnMainThread(bool release);

    void requestAction(const std::string& action, const ASOptions& options);
    void receiveActorMessage(const std::string& path, const std::string& messageType, const std::any& message);
    void notifyResourceDispatched(const std::string& path, const std::any& resource,
                                  const std::any& arguments = {});

private:
    void letGo(std::shared_ptr<ASWatcher> watcher) const;

    mutable std::mutex mutex_;
    bool releaseOnMainThread_ = false;
    std::weak_ptr<ASWatcher> delegate_;
};

}  // namespace lumoro
