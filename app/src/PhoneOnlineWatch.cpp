/*
 * Joins two pieces of news, the SIP registration and the service connection, into one answer on
 * whether the phone is offline. Notifications may come on other threads; observe passes them to
 * the main queue, where note stores the new state and tells the watchers. Watchers are called when
 * the offline answer or the banner state changes, not on each piece of news. State and watchers
 * have no lock, so the public methods belong on the main thread too.
 */
#include "app/PhoneOnlineWatch.h"

#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PushChannelNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "telephony/TelephonyNames.h"

namespace lumoro {

namespace {

PhoneOnlineWatch::Sip sipStateOf(const NotificationEvent& event) {
    // A missing or unfamiliar state becomes Unknown, which the observer drops, so the last known
    // registration stays in force.
    const plat::Value* state = event.userInfo ? event.userInfo->get<plat::Value>("state") : nullptr;
    const std::string text = state && state->is_string() ? state->get<std::string>() : std::string();
    if (text == kRegistrationRegistering) return PhoneOnlineWatch::Sip::Registering;
    if (text == kRegistrationRegistered) return PhoneOnlineWatch::Sip::Registered;
    if (text == kRegistrationUnregistered) return PhoneOnlineWatch::Sip::Unregistered;
    return PhoneOnlineWatch::Sip::Unknown;
}

const char* textOf(PhoneOnlineWatch::Sip sip) {
    switch (sip) {
        case PhoneOnlineWatch::Sip::Registering: return "registering";
        case PhoneOnlineWatch::Sip::Registered: return "registered";
        case PhoneOnlineWatch::Sip::Unregistered: return "not registered";
        case PhoneOnlineWatch::Sip::Unknown: break;
    }
    return "not heard of";
}

const char* textOf(PhoneOnlineWatch::Push push) {
    switch (push) {
        case PhoneOnlineWatch::Push::Open: return "up";
        case PhoneOnlineWatch::Push::Lost: return "down";
        case PhoneOnlineWatch::Push::Unknown: break;
    }
    return "not opened yet";
}

}  // namespace

std::shared_ptr<PhoneOnlineWatch> PhoneOnlineWatch::make(NotificationCenter& center) {
    std::shared_ptr<PhoneOnlineWatch> made(new PhoneOnlineWatch(center));
    made->observe();
    return made;
}

PhoneOnlineWatch::~PhoneOnlineWatch() { center_.removeObserver(observerToken_.get()); }

// The registration is told on the stack's or the login's thread: every
// piece of news goes through the main queue, so it is taken in the order told.
void PhoneOnlineWatch::observe() {
    // The queued step can run after this object is gone. The weak token tells whether it still
    // exists before the raw pointer is used.
    std::weak_ptr<int> alive = observerToken_;
    auto onMain = [this, alive](std::function<void(PhoneOnlineWatch&)> step) {
        plat::dispatchMain([this, alive, step = std::move(step)] {
            if (alive.lock()) step(*this);
        });
    };
    center_.addObserver(observerToken_, SIPREGISTRATIONSTATE, [onMain](const NotificationEvent& event) {
        const Sip sip = sipStateOf(event);
        if (sip == Sip::Unknown) return;
        // push_ is read when the step runs on the main queue, not when the notification arrives,
        // so an earlier queued change is not overwritten with an old value.
        onMain([sip](PhoneOnlineWatch& self) { self.note(sip, self.push_); });
    });
    center_.addObserver(observerToken_, kWebSocketDidOpenNote, [onMain](const NotificationEvent&) {
        onMain([](PhoneOnlineWatch& self) { self.note(self.sip_, Push::Open); });
    });
    center_.addObserver(observerToken_, kWebSocketDidCloseNote, [onMain](const NotificationEvent&) {
        onMain([](PhoneOnlineWatch& self) { self.note(self.sip_, Push::Lost); });
    });
}

bool PhoneOnlineWatch::isOffline() const {
    // Unknown does not count as offline, so nothing is reported before the first news has come.
    return sip_ == Sip::Registering || sip_ == Sip::Unregistered || push_ == Push::Lost;
}

int32_t PhoneOnlineWatch::bannerState() const {
    using Banner = ConnectionStatusViewControllerView;
    if (!isOffline()) return Banner::Connected;
    // Registering shows as Connecting while the service connection is open or unheard of; once
    // that is lost, the banner waits for the network whatever the registration does.
    if (sip_ == Sip::Registering && push_ != Push::Lost) return Banner::Connecting;
    return Banner::WaitingNetwork;
}

std::shared_ptr<void> PhoneOnlineWatch::watch(std::function<void()> changed) {
    // The list keeps a weak pointer and the caller gets the owning one: a caller that drops the
    // result is no longer called.
    auto held = std::make_shared<std::function<void()>>(std::move(changed));
    watchers_.push_back(held);
    return held;
}

std::string PhoneOnlineWatch::describe() const {
    return std::string("SIP ") + textOf(sip_) + ", service connection " + textOf(push_);
}

void PhoneOnlineWatch::note(Sip sip, Push push) {
    const bool wasOffline = isOffline();
    const int32_t wasShown = bannerState();
    sip_ = sip;
    push_ = push;
    // Going from Registering to Unregistered with the connection open stays offline but changes
    // the banner from Connecting to WaitingNetwork, so it is told. With the connection lost the
    // same step changes neither and ends here, with the new state already stored.
    if (isOffline() == wasOffline && bannerState() == wasShown) return;
    if (isOffline()) LUM_LOG_INFO("the phone is offline (%s)", describe().c_str());
    else LUM_LOG_INFO("the phone is online (%s)", describe().c_str());
    // A watcher may add or drop watchers: walk a copy.
    std::vector<std::shared_ptr<std::function<void()>>> live;
    for (const auto& weak : watchers_)
        if (auto watcher = weak.lock()) live.push_back(watcher);
    // Dropped watchers are cleared out before the calls; done afterwards, this would wipe the ones
    // added during them.
    watchers_.assign(live.begin(), live.end());
    for (const auto& watcher : live) (*watcher)();
}

}  // namespace lumoro
