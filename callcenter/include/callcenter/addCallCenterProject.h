#pragma once
// The project form: adds a project (1 added, 0 refused) or changes one's
// name and description (the sent texts handed back). Both texts must be
// filled; the reply closes the form.

#include <functional>
#include <memory>
#include <string>

#include "callcenter/CallCenterScreen.h"
#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class addCallCenterProject : public CallCenterScreen {
public:
    explicit addCallCenterProject(const CallCenterContext& context);

    void setIsUpdate(bool update) { isUpdate_ = update; }
    void setDict(plat::Value project) { project_ = std::move(project); }
    void setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }
    void setCallbackModel(std::function<void(const std::string&, const std::string&)> callback) {
        callbackModel_ = std::move(callback);
    }
    void loadView() override;
    void doOK();
    void doCancel() { close(); }

    const std::shared_ptr<plat::TextField>& nameTextField() const { return name_; }
    const std::shared_ptr<plat::TextField>& descTextField() const { return desc_; }
    const std::shared_ptr<plat::PushButton>& doAdd() const { return confirm_; }

private:
    bool isUpdate_ = false;
    plat::Value project_ = plat::Value::object();
    std::function<void(int)> callback_;
    std::function<void(const std::string&, const std::string&)> callbackModel_;
    std::shared_ptr<plat::TextField> name_, desc_;
    std::shared_ptr<plat::PushButton> confirm_;
};

}  // namespace lumoro
