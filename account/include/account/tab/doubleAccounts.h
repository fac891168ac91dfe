#pragma once
// The secondary SIP account form: empty to add an account, filled from a
// list entry to change one. One request goes to the service; on "ok" the
// list is told 1 and the form closes. A refusal or a transport failure shows
// its message on the form, which stays open with what was typed.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class sqlBase;
class lumRestfulAPI;

class doubleAccounts : public OVViewController {
public:
    using CallBack = std::function<void(int32_t)>;

    doubleAccounts(sqlBase& store, lumRestfulAPI& api);

    void setAccInfoDict(std::optional<plat::Value> entry) { accInfoDict_ = std::move(entry); }
    const std::optional<plat::Value>& accInfoDict() const { return accInfoDict_; }
    void setCallBack(CallBack block) { callBack_ = std::move(block); }
    // Runs when the form closes itself (the presenter dismisses it).
    void setDismissHandler(std::function<void()> handler) { dismiss_ = std::move(handler); }

    void loadView() override;
    std::string title() const { return title_; }
    // The confirming button's action.
    void addUserSecondary();
    bool isSending() const { return sending_; }

    const std::shared_ptr<plat::TextField>& phoneText() const { return phoneText_; }
    const std::shared_ptr<plat::TextField>& authidText() const { return authidText_; }
    const std::shared_ptr<plat::TextField>& passwdText() const { return passwdText_; }
    const std::shared_ptr<plat::TextField>& realmText() const { return realmText_; }
    const std::shared_ptr<plat::TextField>& hostText() const { return hostText_; }
    const std::shared_ptr<plat::TextField>& transportText() const { return transportText_; }
    const std::shared_ptr<plat::TextField>& postText() const { return postText_; }
    const std::shared_ptr<plat::PushButton>& doOkBtn() const { return doOkBtn_; }
    const std::shared_ptr<plat::TextField>& messageLabel() const { return messageLabel_; }

    // The value of the leading decimal digits, 0 without any.
    static int64_t portValue(const std::string& text);

private:
    void finished(const plat::Value& reply, const std::optional<struct RestError>& error);

    sqlBase& store_;
    lumRestfulAPI& api_;
    std::optional<plat::Value> accInfoDict_;
    CallBack callBack_;
    std::function<void()> dismiss_;
    std::string title_;
    bool sending_ = false;
    std::shared_ptr<plat::TextField> phoneText_, authidText_, passwdText_, realmText_, hostText_, transportText_,
        postText_, messageLabel_;
    std::shared_ptr<plat::PushButton> doOkBtn_;
};

}  // namespace lumoro
