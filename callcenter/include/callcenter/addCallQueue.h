#pragma once
// The call-queue form: creates a queue in a project (integer callback, 1 on
// success) or edits one (the sent texts handed back on success). One
// request per press of Done; the reply closes the form.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/ChoiceButton.h"
#include "callcenter/ChoicePopUp.h"
#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class addCallQueue : public CallCenterScreen {
public:
    explicit addCallQueue(const CallCenterContext& context);

    void setProjectDict(plat::Value project) { project_ = std::move(project); }
    void setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }
    void setIsUpdate(bool update) { isUpdate_ = update; }
    void setQueueDict(plat::Value queue) { queue_ = std::move(queue); }
    void setDictCallBack(std::function<void(const plat::Value&)> callback) { dictCallBack_ = std::move(callback); }
    void loadView() override;

    void isRecordAudio(const ChoiceButton& sender);
    void doOk();
    void doCancel() { close(); }

    bool isRecord() const { return isRecord_; }
    const std::vector<std::string>& contantArray() const { return labels_; }
    const std::shared_ptr<plat::TextField>& queueNameText() const { return name_; }
    const std::shared_ptr<ChoicePopUp>& queueStrategyText() const { return strategy_; }
    // Ring time-out, most waiting callers, longest wait, re-answer response time.
    const std::vector<std::shared_ptr<plat::TextField>>& numberFields() const { return numbers_; }
    const std::shared_ptr<ChoiceButton>& radioYes() const { return yes_; }
    const std::shared_ptr<ChoiceButton>& radioNo() const { return no_; }

private:
    void setRecord(bool record);

    plat::Value project_ = plat::Value::object(), queue_ = plat::Value::object();
    std::function<void(int)> callback_;
    std::function<void(const plat::Value&)> dictCallBack_;
    bool isUpdate_ = false;
    bool isRecord_ = false;
    std::vector<std::string> labels_;
    std::shared_ptr<plat::TextField> name_;
    std::shared_ptr<ChoicePopUp> strategy_;
    std::vector<std::shared_ptr<plat::TextField>> numbers_;
    std::shared_ptr<ChoiceButton> yes_, no_;
};

}  // namespace lumoro
