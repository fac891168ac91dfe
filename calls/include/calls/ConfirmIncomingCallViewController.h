#pragma once
// The incoming-call prompt: a borderless panel of 250 by 150 points that
// shows the caller and what is offered, with decline and answer (and a voice
// answer when video is offered). It answers on the control interface's
// answer command and on a remote-control message, and closes itself,
// declining, when its own call ends before the user acted. Return answers
// (with video when offered), Escape declines. Answering opens the call
// window. As a conference invitation it offers the conference (voice or
// video) and answering accepts it, which its opener carries out; declining
// sends nothing. Main thread only, apart from the remote-control notice, which
// moves to the main queue first.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calls/CallScreenLinks.h"
#include "calls/CallWindow.h"
#include "foundation/NotificationEvent.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/View.h"

namespace lumoro {

class OVImageButton;
class OVTextField;

class ConfirmIncomingCallViewController : public std::enable_shared_from_this<ConfirmIncomingCallViewController> {
public:
    static constexpr double kWidth = 250;
    static constexpr double kHeight = 150;

    struct Setup {
        std::optional<CallParty> user;  // the caller's directory user, or none
        std::string callId;             // the engine's call id in decimal
        bool hasVideo = false;
        bool hasMeetingKey = false;     // a call of the joined meeting: answered by itself, unseen
        // A conference invitation in place of a call: either answer runs
        // `accept` once the prompt has closed; declining only closes it.
        bool isConf = false;
        std::function<void()> accept;
    };

    static std::shared_ptr<ConfirmIncomingCallViewController> make(
        Setup setup, CallScreenContext context, CallScreenLinks links = CallScreenLinks::unlinked(),
        std::shared_ptr<CallWindowEnvironment> environment = {});
    ~ConfirmIncomingCallViewController();

    // Ordered to the front as key, centred on the main screen, level 101.
    void show();
    plat::BorderlessWindow& confirmWindow() { return *window_; }
    int level() const { return level_; }
    bool isClosed() const { return closed_; }
    bool isConf() const { return setup_.isConf; }

    void doanswer();
    void doanswervideo();
    void doDeclinePhone();
    void remoteControl(const NotificationEvent& event);

    const std::string& mCallid() const { return setup_.callId; }
    const std::string& mCallPhone() const { return callPhone_; }
    // The caller's picture: "Contact_Icon1" until the directory's picture arrives.
    const std::shared_ptr<plat::ImageView>& headImageView() const { return headImageView_; }
    const std::shared_ptr<OVTextField>& usernameTextField() const { return usernameTextField_; }
    const std::shared_ptr<OVTextField>& statusTextField() const { return statusTextField_; }
    const std::shared_ptr<OVImageButton>& rejectButton() const { return rejectButton_; }
    const std::shared_ptr<OVImageButton>& answerButton() const { return answerButton_; }
    const std::shared_ptr<OVImageButton>& answervoiceButton() const { return answervoiceButton_; }
    // The call window the answer opened, or none.
    const std::shared_ptr<CallWindow>& openedCallWindow() const { return openedCallWindow_; }

private:
    ConfirmIncomingCallViewController(Setup setup, CallScreenContext context, CallScreenLinks links,
                                      std::shared_ptr<CallWindowEnvironment> environment);
    void loadView();
    void observe();
    void loadPicture();
    void callEnded(const NotificationEvent& event);
    void closePrompt();
    void answer(bool withVideo);
    void openCallWindow(bool withVideo);
    void settlePeerToPeerThenOpen();
    int32_t callIdNumber() const;

    Setup setup_;
    CallScreenContext context_;
    CallScreenLinks links_;
    std::shared_ptr<CallWindowEnvironment> environment_;
    std::string callPhone_;
    std::shared_ptr<plat::BorderlessWindow> window_;
    std::shared_ptr<plat::ImageView> headImageView_;
    std::shared_ptr<OVTextField> usernameTextField_, statusTextField_;
    std::shared_ptr<OVImageButton> rejectButton_, answerButton_, answervoiceButton_;
    std::shared_ptr<CallWindow> openedCallWindow_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
    std::shared_ptr<int> defaultToken_ = std::make_shared<int>(0);
    int level_ = 0;
    // The agent status the prompt's "In_Ring" replaced: an invitation to a
    // conference rings no call, so its prompt gives it back when it closes.
    std::optional<std::string> statusBeforeRing_;
    bool closed_ = false;
    bool acted_ = false;
};

}  // namespace lumoro
