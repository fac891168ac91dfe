#include "videoengine/OfferedWindow.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/core/MainQueue.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/VideoWindow.h"

namespace lumoro::videoengine {

namespace {

// The window offered for set-up on first need.
struct Offer {
    std::mutex lock;
    std::condition_variable settled;
    VideoWindowFactory* factory = nullptr;
    bool settingUp = false;
    std::function<void(int)> ready;
};

Offer& theOffer()
{
    static Offer* offered = new Offer();  // streams may ask until the process ends
    return *offered;
}

}  // namespace

void offerWindow(VideoWindowFactory* factory, std::function<void(int status)> ready)
{
    Offer& offered = theOffer();
    std::lock_guard guard(offered.lock);
    offered.factory = factory;
    offered.ready = std::move(ready);
}

void prepareOfferedWindow()
{
    Offer& offered = theOffer();
    VideoWindowFactory* factory = nullptr;
    std::function<void(int)> ready;
    {
        std::unique_lock guard(offered.lock);
        if (offered.settingUp) {
            // The set-up runs SDL on the main thread: only other threads may wait for it.
            if (!plat::isMainThread()) offered.settled.wait(guard, [&] { return !offered.settingUp; });
            return;
        }
        if (!offered.factory) return;
        factory = std::exchange(offered.factory, nullptr);
        ready = std::move(offered.ready);
        offered.settingUp = true;
    }
    const int status = factory->init();
    if (status == 0) VideoEngine::shared().showWindow(factory);
    {
        std::lock_guard guard(offered.lock);
        offered.settingUp = false;
    }
    offered.settled.notify_all();
    if (ready) ready(status);
}

}  // namespace lumoro::videoengine
