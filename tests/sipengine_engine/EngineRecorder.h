#pragma once
// Records every engine event (callbacks arrive on the stack thread) and a
// far-end user agent of the stack, registered at the same kamailio.

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/VideoEngineLink.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/media/StackMediaHandler.h"
#include "sipengine/stack/Endpoint.h"

namespace enginetest {

struct Event {
    std::string name;
    std::vector<std::string> params;  // eight texts
};

class EngineRecorder {
public:
    static EngineRecorder& shared() {
        static EngineRecorder recorder;
        return recorder;
    }
    void install() { lumoro::set_notify_callback(&EngineRecorder::callback); }

    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    // The first event named `name` whose parameter `index` (1-based) is `value` (empty: any).
    bool waitFor(const std::string& name, int index, const std::string& value, Event* found, double seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                for (const auto& e : events_) {
                    if (e.name == name && (value.empty() || e.params[size_t(index - 1)] == value)) {
                        if (found) *found = e;
                        return true;
                    }
                }
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Waits for an event naming `name` with parameters 1 and 2 as given ("onCallState", "confirmed", call id).
    bool waitFor(const std::string& name, const std::string& p1, const std::string& p2, double seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                for (const auto& e : events_)
                    if (e.name == name && e.params[0] == p1 && e.params[1] == p2) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    size_t count(const std::string& name) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& e : events_) n += e.name == name ? 1 : 0;
        return n;
    }

private:
    static void callback(const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                         const char* p5, const char* p6, const char* p7, const char* p8) {
        EngineRecorder& r = shared();
        std::lock_guard lock(r.mutex_);
        r.events_.push_back({name, {p1, p2, p3, p4, p5, p6, p7, p8}});
    }
    std::mutex mutex_;
    std::vector<Event> events_;
};

// A video engine that notes what the engine asks of it.
class RecordingVideoEngine : public lumoro::VideoEngineLink {
public:
    void setPauseSending(bool pause) override { note("pause " + std::to_string(pause)); }
    void setLayoutMode(int mode) override { note("layout " + std::to_string(mode)); }
    void setHost(bool host) override { note("host " + std::to_string(host)); }
    void setMcuCall(bool mcu) override { note("mcu " + std::to_string(mcu)); }
    void setRtspCameraCount(int count) override { note("cameras " + std::to_string(count)); }
    void setLocalUser(const std::string& user) override { note("user " + user); }
    int primaryCallId() override { return -1; }
    void switchToActiveTalker() override { note("talker"); }
    void refreshConferenceVideo() override { note("refresh"); }

    size_t count(const std::string& what) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& entry : notes_) n += entry == what ? 1 : 0;
        return n;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        notes_.clear();
    }

private:
    void note(std::string what) {
        std::lock_guard lock(mutex_);
        notes_.push_back(std::move(what));
    }
    std::mutex mutex_;
    std::vector<std::string> notes_;
};

// The far end: one stack user agent with its own media core that records
// what reaches it.
class FarEnd {
public:
    ~FarEnd() {
        endpoint.stop();
        media.stop();
    }

    bool start(const std::string& user, const std::string& domain, const std::string& registrar,
               const std::string& proxy, const std::string& password) {
        std::string error;
        if (!media.start({}, error)) return false;
        auto ownedHandler = std::make_unique<lumoro::media::StackMediaHandler>(media, mediaConfig);
        handler = ownedHandler.get();
        lumoro::stack::EndpointConfig config;
        lumoro::stack::EndpointCallbacks cb;
        cb.onIncomingCall = [this](const lumoro::stack::IncomingCall& call) {
            std::lock_guard lock(mutex);
            incoming.push_back(call);
        };
        cb.onCallState = [this](int id, const lumoro::stack::CallEvent& event) {
            std::lock_guard lock(mutex);
            events.emplace_back(id, event);
        };
        cb.onBuddyState = [this](const lumoro::stack::BuddyState& buddy) {
            std::lock_guard lock(mutex);
            buddies.push_back(buddy);
        };
        cb.onRegState = [this](const lumoro::stack::RegistrationInfo& info) {
            std::lock_guard lock(mutex);
            registered = registered || info.statusCode == 200;
        };
        cb.onPagerStatus = [this](const lumoro::stack::PagerStatus& status) {
            std::lock_guard lock(mutex);
            messageStatuses.push_back(status);
        };
        if (endpoint.start(config, cb, std::move(ownedHandler)) != 0) return false;
        lumoro::stack::AccountConfig account;
        account.idUri = "sip:" + user + "@" + domain;
        account.registrarUri = registrar;
        account.proxyUri = proxy;
        account.password = password;
        if (endpoint.accAdd(account, &accountId) != 0) return false;
        return waitFor([&] { return registered; });
    }

    template <class Condition>
    bool waitFor(Condition condition, double seconds = 5.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (condition()) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    lumoro::media::StackMediaConfig mediaConfig;  // read by start
    lumoro::media::MediaEndpoint media;  // outlives the stack that uses it
    lumoro::media::StackMediaHandler* handler = nullptr;
    lumoro::stack::Endpoint endpoint;
    int accountId = -1;
    std::mutex mutex;
    bool registered = false;
    std::vector<lumoro::stack::IncomingCall> incoming;
    std::vector<std::pair<int, lumoro::stack::CallEvent>> events;
    std::vector<lumoro::stack::BuddyState> buddies;
    std::vector<lumoro::stack::PagerStatus> messageStatuses;
};

}  // namespace enginetest
