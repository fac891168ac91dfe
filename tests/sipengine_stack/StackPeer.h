/*
 * Wraps an endpoint so that a test can drive it and then wait for the outcome. Starting it
 * installs callbacks that append what they receive to lists under one mutex, and the waiting
 * functions poll those lists until a condition holds or time runs out. The lists only grow, so a
 * wait also finds what happened before it began. Handlers for calls, messages and transfers are to
 * be set before the start, and the destructor stops the endpoint.
 */
#pragma once
// One user agent of our stack under test, with every callback recorded so a
// test can wait for what it expects. Callbacks run on the stack thread; the
// records are guarded and read from the test's thread.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sipengine/stack/Endpoint.h"
#include "sipengine/stack/NatTypeStore.h"
#include "testsupport/Kamailio.h"

namespace stacktest {

using namespace lumoro::stack;

inline TransportConfig transportOf(Transport type) {
    TransportConfig config;
    config.type = type;
    return config;
}

// The account of `user` on that kamailio, registering and sending through `transport`.
inline AccountConfig accountAt(const testsupport::Kamailio& kamailio, const std::string& user,
                               const std::string& transport = "udp") {
    AccountConfig account;
    account.idUri = "sip:" + user + "@" + kamailio.domain();
    account.registrarUri = kamailio.registrar(transport);
    account.proxyUri = kamailio.proxy(transport);
    account.password = kamailio.password();
    return account;
}

// The -1 values mean that nothing was filled in. Keeping the stored type beside the reported one
// lets a test check that the store was already up to date when the callback ran.
struct NatResult {
    int type = -1;
    std::string name;
    int status = 0;
    int storedType = -1;  // what the NAT type store held when the callback ran
};

// The callbacks capture this, so a peer must stay at its address while the endpoint runs; the
// mutex member rules out copying and moving.
class StackPeer {
public:
    // What the peer does when a call arrives (runs on the stack thread).
    std::function<void(StackPeer&, const IncomingCall&)> onIncoming;
    // How received MESSAGEs are answered (set before start; none takes every one).
    std::function<PagerReply(const PagerMessage&)> screenPager;
    // Returns the SIP status that answers the transfer request; without a handler it is 603
    // (decline).
    std::function<int(int, const std::string&)> onTransferRequest;

    // Members are destroyed in reverse order, so the lists and the mutex go before the endpoint
    // does. Without this stop a late callback could write to a list that is already gone.
    ~StackPeer() { endpoint.stop(); }

    // Can be called again after a failure or a stop. The records of earlier rounds are not
    // cleared.
    int start(std::vector<TransportConfig> transports = {transportOf(Transport::Udp)},
              std::unique_ptr<CallMediaHandler> media = nullptr, std::function<int64_t()> clock = {}) {
        EndpointConfig config;
        config.transports = std::move(transports);
        config.clockMs = std::move(clock);
        return endpoint.start(config, callbacks(), std::move(media));
    }

    // Starts on UDP and TCP and registers `user` at that kamailio; the
    // registrar must answer 200.
    void registerAt(const testsupport::Kamailio& kamailio, const std::string& user, const std::string& transport = "udp") {
        // A failed ASSERT returns from this function only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to end their own test.
        ASSERT_EQ(start({transportOf(Transport::Udp), transportOf(Transport::Tcp)}), kSuccess);
        ASSERT_EQ(endpoint.accAdd(accountAt(kamailio, user, transport), nullptr), kSuccess);
        ASSERT_TRUE(waitFor([&] { return !registrations.empty(); }));
        ASSERT_EQ(registrations.front().statusCode, 200);
    }

    // The condition runs with the mutex held and may read the lists directly. It must not call
    // eventFor, userEvents or another wait, which would lock the same non-recursive mutex again.
    // It is tried before the deadline is looked at, so even a wait of zero seconds checks once.
    template <class Condition>
    bool waitFor(Condition condition, double seconds = 5.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            {
                // The lock ends with this block, before the sleep; otherwise callbacks would be
                // held up and the awaited record could hardly arrive.
                std::lock_guard lock(mutex);
                if (condition()) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Searches the whole history, not the current state: a call that was confirmed and has since
    // ended still counts as having reached the confirmed state.
    bool waitForState(int callId, InviteState state, double seconds = 5.0) {
        return waitFor([&] {
            for (const auto& [id, event] : events) {
                if (id == callId && event.kind == CallEvent::Kind::State && event.state == state) return true;
            }
            return false;
        }, seconds);
    }

    // The first state event of the call in `state`, as recorded.
    CallEvent eventFor(int callId, InviteState state) {
        // Does not wait. When no such event was recorded the result is a default CallEvent, so
        // wait for the state first.
        std::lock_guard lock(mutex);
        for (const auto& [id, event] : events) {
            if (id == callId && event.kind == CallEvent::Kind::State && event.state == state) return event;
        }
        return {};
    }

    std::vector<CallEvent> userEvents(int callId) {
        std::lock_guard lock(mutex);
        std::vector<CallEvent> found;
        for (const auto& [id, event] : events) {
            if (id == callId && event.kind == CallEvent::Kind::User) found.push_back(event);
        }
        return found;
    }

    Endpoint endpoint;
    std::mutex mutex;
    std::vector<RegistrationInfo> registrations;
    std::vector<IncomingCall> incoming;
    // Call number and event in order of arrival, with state and user events of all calls mixed;
    // readers filter by number and kind.
    std::vector<std::pair<int, CallEvent>> events;
    std::vector<PagerMessage> messages;
    std::vector<PagerStatus> messageStatuses;
    std::vector<BuddyState> buddyStates;
    std::vector<NatResult> natResults;
    std::vector<TransferStatus> transfers;
    std::vector<std::string> transferRequests;

private:
    EndpointCallbacks callbacks() {
        EndpointCallbacks cb;
        cb.onRegState = [this](const RegistrationInfo& info) {
            std::lock_guard lock(mutex);
            registrations.push_back(info);
        };
        cb.onIncomingCall = [this](const IncomingCall& call) {
            {
                std::lock_guard lock(mutex);
                incoming.push_back(call);
            }
            // Called after the lock is released, so the handler may use functions that take the
            // mutex. The call is recorded first, so a test waiting on incoming can go on before
            // the handler has finished.
            if (onIncoming) onIncoming(*this, call);
        };
        cb.onCallState = [this](int callId, const CallEvent& event) {
            std::lock_guard lock(mutex);
            events.emplace_back(callId, event);
        };
        // Copied into the endpoint's callbacks here, so a later change has no effect until the
        // next start, whereas onIncoming and onTransferRequest are looked up at each event.
        if (screenPager) cb.screenPager = screenPager;
        cb.onPager = [this](const PagerMessage& message) {
            std::lock_guard lock(mutex);
            messages.push_back(message);
        };
        cb.onPagerStatus = [this](const PagerStatus& status) {
            std::lock_guard lock(mutex);
            messageStatuses.push_back(status);
        };
        cb.onBuddyState = [this](const BuddyState& state) {
            std::lock_guard lock(mutex);
            buddyStates.push_back(state);
        };
        cb.onNatDetect = [this](int type, const std::string& name, int status) {
            std::lock_guard lock(mutex);
            natResults.push_back({type, name, status, NatTypeStore::shared().type()});
        };
        cb.onTransferRequest = [this](int callId, const std::string& target) {
            {
                std::lock_guard lock(mutex);
                transferRequests.push_back(target);
            }
            return onTransferRequest ? onTransferRequest(callId, target) : 603;
        };
        cb.onTransferStatus = [this](const TransferStatus& status) {
            std::lock_guard lock(mutex);
            transfers.push_back(status);
        };
        return cb;
    }
};

}  // namespace stacktest
