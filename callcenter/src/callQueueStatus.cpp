#include "callcenter/callQueueStatus.h"

#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kStatusWidth = 440, kStatusHeight = 300;

}  // namespace

callQueueStatus::callQueueStatus(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kStatusWidth, kStatusHeight}, context) {}

void callQueueStatus::loadView() {
    setTitle(localized("Update Call Queue Status"));
    auto root = std::make_shared<FlippedView>(frameInit());
    root->setBackgroundColor(plat::Color::white(1));
    setView(root);

    root->addSubview(callcenter::makeLabel({20, 14, 400, 20}, localized("Update Call Queue Status")));
    const auto& values = callcenter::agentStatuses();
    for (size_t i = 0; i < values.size(); ++i) {
        auto button = std::make_shared<ChoiceButton>(plat::Rect{20 + double(i % 2) * 200, 44 + double(i / 2) * 36, 190, 28},
                                                     ChoiceButton::Kind::Radio, localized(values[i]));
        ChoiceButton* raw = button.get();
        button->setChangeAction([this, raw] { changeStatus(*raw); });
        statusButtons_[i] = button;
        root->addSubview(button);
    }
    root->addSubview(callcenter::makeLabel({20, 130, 400, 20}, localized("Toggle Transfer Phone")));
    changeQueue_ = std::make_shared<ChoiceButton>(plat::Rect{20, 158, 190, 28}, ChoiceButton::Kind::Check,
                                                  localized("Transfer Phone"));
    changeQueue_->setChangeAction([this] { changeQueue(); });
    root->addSubview(changeQueue_);
    const std::string phone = context_.transferPhone ? context_.transferPhone() : "";
    phoneLabel_ = callcenter::makeLabel({220, 162, 200, 20}, phone.empty() ? kNoPhone : phone);
    root->addSubview(phoneLabel_);
    cancel_ = callcenter::makeButton({kStatusWidth - 230, kStatusHeight - 44, 100, 28}, localized("Profile.Cancel"),
                                     [this] { doCancel(); });
    done_ = callcenter::makeButton({kStatusWidth - 120, kStatusHeight - 44, 100, 28}, localized("Profile.Done"),
                                   [this] { doSave(); });
    root->addSubview(cancel_);
    root->addSubview(done_);

    checkTransfer_ = callcenter::forcesTransfer(queue_) ? 1 : 0;
    changeQueue_->setOn(checkTransfer_ != 0);
    const std::string status = callcenter::text(queue_, "status");
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == status) choose(i);
    LUM_LOG_INFO("queue status window for queue %s", callcenter::text(queue_, "queue_id").c_str());
}

void callQueueStatus::choose(size_t index) {
    queueStatus_ = callcenter::agentStatuses()[index];
    for (size_t i = 0; i < statusButtons_.size(); ++i) statusButtons_[i]->setOn(i == index);
}

void callQueueStatus::changeStatus(const ChoiceButton& sender) {
    const auto& values = callcenter::agentStatuses();
    for (size_t i = 0; i < values.size(); ++i)
        if (sender.label() == localized(values[i])) return choose(i);
}

void callQueueStatus::changeQueue() {
    if (phoneLabel_->stringValue() == kNoPhone) {
        changeQueue_->setOn(false);
        checkTransfer_ = 0;
        callcenter::showError("Please set the transfer number in your personal information.", "Profile.Done");
        return;
    }
    checkTransfer_ = changeQueue_->isOn() ? 1 : 0;
    if (checkTransfer_) choose(1);
}

void callQueueStatus::doSave() {
    const std::string queueId = callcenter::text(queue_, "queue_id");
    auto callBack = callBack_;
    if (context_.api) {
        const std::string account = context_.accountId();
        context_.api->updateCallCenterStatus(
            account, queueStatus_.value_or(""), queueId,
            [callBack](const plat::Value& reply, const std::optional<RestError>&) {
                if (callcenter::isOk(reply, true)) {
                    if (callBack) callBack(1);
                } else if (callcenter::isRefusal(reply, {"2", "3"})) {
                    LUM_LOG_INFO("UpdateCallQueueStatus refused: %s", callcenter::text(reply, "message").c_str());
                    if (callBack) callBack(0);
                }
            });
        context_.api->changeQueueAcfpStatus(
            account, int32_t(callcenter::integer(queue_, "queue_id")), checkTransfer_,
            [callBack](const plat::Value& reply, const std::optional<RestError>& error) {
                if (error) {
                    callcenter::showError(error->message);
                    return;
                }
                if (callcenter::isOk(reply)) {
                    if (callBack) callBack(1);
                    return;
                }
                if (auto message = callcenter::transferFailureMessage(callcenter::text(reply, "code")))
                    callcenter::showError(*message);
            });
    }
    close();
}

}  // namespace lumoro
