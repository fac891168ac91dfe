#pragma once
// The agent's status in one call queue and whether the queue's calls go to
// the agent's transfer phone. Saving sends both requests at once and closes
// the window; the replies still report to the opener (up to twice) and a
// failed transfer request shows its alert after the window has gone.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/ChoiceButton.h"
#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class callQueueStatus : public CallCenterScreen {
public:
    static constexpr const char* kNoPhone = "No Set";
    explicit callQueueStatus(const CallCenterContext& context);

    void setMCallQueueDict(plat::Value queue) { queue_ = std::move(queue); }
    void setCallBack(std::function<void(int)> callBack) { callBack_ = std::move(callBack); }
    void loadView() override;

    // A status button's click: the button whose label matches becomes the only one on.
    void changeStatus(const ChoiceButton& sender);
    void changeQueue();
    void doSave();
    void doCancel() { close(); }

    const std::optional<std::string>& queueStatus() const { return queueStatus_; }
    int checkTrandfer() const { return checkTransfer_; }
    // Logged Out, Available, On Break, Available (On Demand).
    const std::array<std::shared_ptr<ChoiceButton>, 4>& statusButtons() const { return statusButtons_; }
    const std::shared_ptr<ChoiceButton>& changeQueueBox() const { return changeQueue_; }
    const std::shared_ptr<plat::TextField>& phoneLabel() const { return phoneLabel_; }
    const std::shared_ptr<plat::PushButton>& cancelBtn() const { return cancel_; }
    const std::shared_ptr<plat::PushButton>& doneBtn() const { return done_; }

private:
    void choose(size_t index);

    plat::Value queue_ = plat::Value::object();
    std::function<void(int)> callBack_;
    std::optional<std::string> queueStatus_;
    int checkTransfer_ = 0;
    std::array<std::shared_ptr<ChoiceButton>, 4> statusButtons_;
    std::shared_ptr<ChoiceButton> changeQueue_;
    std::shared_ptr<plat::TextField> phoneLabel_;
    std::shared_ptr<plat::PushButton> cancel_, done_;
};

}  // namespace lumoro
