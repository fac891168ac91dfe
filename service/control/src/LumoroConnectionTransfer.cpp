// "/transfer": the call the control interface's hang-up and hold would take
// is transferred, and the request waits for the outcome: whether a call
// took it at once, then the far side's final answer (the target answered,
// or the far side or the target refused), for at most the transfer wait.

#include <atomic>
#include <chrono>
#include <mutex>

#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "service/control/ControlReply.h"
#include "service/control/LumoroConnection.h"

namespace lumoro {

using namespace control;

namespace {

// What the call screens said of one request, written on the main thread.
struct TransferOutcome {
    std::mutex mutex;
    bool heard = false;
    bool taken = false;
    bool final = false;
    int32_t code = 0;
    std::string reason;
};

std::string nextTransferId() {
    static std::atomic<uint64_t> counter{0};
    return "transfer-" + std::to_string(++counter);
}

}  // namespace

std::string LumoroConnection::handleTransfer(const std::string& number) {
    const auto outcome = std::make_shared<TransferOutcome>();
    const std::string id = nextTransferId();
    Notification::addObserver(outcome, "httpServerTransferResult", [outcome, id](const NotificationEvent& event) {
        const plat::Value* value = event.userInfo ? event.userInfo->get<plat::Value>("transferId") : nullptr;
        if (!value || *value != id) return;
        const auto member = [&](const char* key) {
            const plat::Value* found = event.userInfo->get<plat::Value>(key);
            return found ? *found : plat::Value();
        };
        std::lock_guard lock(outcome->mutex);
        outcome->heard = true;
        outcome->taken = member("taken") == true;
        outcome->final = member("final") == true;
        outcome->code = member("code").is_number_integer() ? member("code").get<int32_t>() : 0;
        outcome->reason = member("reason").is_string() ? member("reason").get<std::string>() : std::string();
    });
    Notification::performData("httpServerTransferCall",
                              UserInfo::fromValue(plat::Value{{"transferNum", number}, {"transferId", id}}));

    using Clock = std::chrono::steady_clock;
    const auto asked = Clock::now();
    const auto settled = [&] {
        std::lock_guard lock(outcome->mutex);
        if (outcome->final) return true;
        const auto waited = Clock::now() - asked;
        return waited >= (outcome->heard ? context_.timings.transferWait : context_.timings.callWait);
    };
    while (!settled() && !stopSignal_->stopped()) stopSignal_->waitFor(std::chrono::milliseconds(10));
    Notification::removeObserver(outcome.get());

    std::lock_guard lock(outcome->mutex);
    if (!outcome->taken) {
        LUM_LOG_WARN("control interface: no call to transfer to %s", number.c_str());
        return createJsonResponse(kHeaderFailure, "No call", 0);
    }
    if (!outcome->final) {
        LUM_LOG_INFO("control interface: the transfer to %s is not decided yet", number.c_str());
        return createJsonResponse(kHeaderSuccess, "Transfer under way", 0);
    }
    if (outcome->code >= 200 && outcome->code < 300) return createJsonResponse(kHeaderSuccess, "Success", 0);
    const std::string why = outcome->code > 0 ? std::to_string(outcome->code) + " " + outcome->reason : outcome->reason;
    LUM_LOG_WARN("control interface: the transfer to %s failed: %s", number.c_str(), why.c_str());
    return createJsonResponse(kHeaderFailure, "Transfer failed: " + why, 0);
}

}  // namespace lumoro
