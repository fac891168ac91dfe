/*
 * Passes notifications of one name on to a target that it holds weakly, so the proxy does not keep
 * the target alive. Destroying the proxy removes its registration by the same address.
 */
#include "chat/engine/SVObserverProxy.h"

namespace lumoro {

std::shared_ptr<SVObserverProxy> SVObserverProxy::initWithTarget(const std::shared_ptr<void>& target,
                                                                 Forward targetSelector, const std::string& name) {
    auto proxy = std::make_shared<SVObserverProxy>();
    proxy->target_ = target;
    proxy->targetSelector_ = std::move(targetSelector);
    proxy->name_ = name;
    NotificationCenter::defaultCenter().addObserver(proxy, &SVObserverProxy::notificationReceived, name);
    return proxy;
}

SVObserverProxy::~SVObserverProxy() { NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this)); }

void SVObserverProxy::notificationReceived(const NotificationEvent& event) {
    // The locked pointer keeps the target alive during the call; once the target is gone, events
    // are dropped.
    auto target = target_.lock();
    if (target && targetSelector_) targetSelector_(target, event);
}

}  // namespace lumoro
