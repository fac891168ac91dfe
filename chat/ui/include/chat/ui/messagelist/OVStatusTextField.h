#pragma once
// A one-line read-only field with the status line of one chat object: a
// user, a group chat or a broadcast list (binding one kind clears the other
// two). The screen that makes it picks the status operation; the field asks
// the bound object for that text, keeps it current from the status events
// of the event bus ("USER_STATUS", "CHAT_STATUS", "BROADCAST_STATUS",
// "CHAT_UPDATE_TYPE") and tells its delegate whenever its text is
// replaced. While it is on a window it stands in the checker's list.

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationEvent.h"
#include "schema/Schema.h"
#include "uikit/text/OVMutableAttributedString.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class OVStatusTextField;

class OVStatusTextFieldProtocol {
public:
    virtual ~OVStatusTextFieldProtocol() = default;
    virtual void OVStatusTextFieldDidChanged(OVStatusTextField& field) = 0;
};

class OVStatusTextField : public OVTextField {
public:
    // The status operations a bound object answers.
    enum class Selector { statusAttributedString, statusForMessagesHeaderView, statusForUserInfoView, statusForSearchTableView, statusForGroupInfo };

    explicit OVStatusTextField(plat::Rect frame = {});
    ~OVStatusTextField() override;
    // A field that observes the status events (the bus holds it weakly).
    static std::shared_ptr<OVStatusTextField> make(plat::Rect frame = {});

    void setUser(std::shared_ptr<SVUser> user);
    void setChat(std::shared_ptr<SVChat> chat);
    void setBroadcast(std::shared_ptr<TL_broadcast> broadcast);
    // A fixed grey label (white when selected) in place of a status text.
    void setName(const std::string& name);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    void setAttributedStringValue(const plat::AttributedString& text) override;
    // Binds the bound object again from scratch.
    void update();

    void userUpdateStatusNotification(const NotificationEvent& event);
    void chatUpdateStatusNotification(const NotificationEvent& event);
    void broadcastUpdateStatusNotification(const NotificationEvent& event);
    void chatUpdateTypeNotification(const NotificationEvent& event);
    void viewDidMoveToWindow() override;

    // Not owned: the delegate outlives the field or clears itself.
    void setStatusDelegate(OVStatusTextFieldProtocol* delegate) { delegate_ = delegate; }
    Selector selector() const { return selector_; }
    void setSelector(Selector selector) { selector_ = selector; }
    bool lock() const { return lock_; }
    void setLock(bool lock) { lock_ = lock; }
    const std::shared_ptr<SVUser>& user() const { return user_; }
    const std::shared_ptr<SVChat>& chat() const { return chat_; }
    const std::shared_ptr<TL_broadcast>& broadcast() const { return broadcast_; }
    const std::shared_ptr<plat::AttributedString>& currentAttributedString() const { return current_; }

private:
    std::shared_ptr<plat::AttributedString> statusOf(const std::shared_ptr<SVUser>& user) const;
    std::shared_ptr<plat::AttributedString> statusOf(const SVChat& chat) const;
    std::shared_ptr<plat::AttributedString> statusOf(const TL_broadcast& broadcast) const;
    void show(const std::shared_ptr<plat::AttributedString>& text);

    bool selected_ = false;
    bool lock_ = false;
    OVStatusTextFieldProtocol* delegate_ = nullptr;
    Selector selector_ = Selector::statusAttributedString;
    std::shared_ptr<SVUser> user_;
    std::shared_ptr<SVChat> chat_;
    std::shared_ptr<TL_broadcast> broadcast_;
    std::shared_ptr<plat::AttributedString> current_;
};

// The status fields now on a window (not owned; a field leaves on its own).
class OVStatusOnlineChecker {
public:
    static OVStatusOnlineChecker& sharedInstance();
    void addTextField(OVStatusTextField* field);
    void removeTextField(OVStatusTextField* field);
    // Refreshes every field: a chat's by its id, any other by its user's id.
    void notifyAll();
    const std::vector<OVStatusTextField*>& list() const { return list_; }

private:
    OVStatusOnlineChecker() = default;
    std::vector<OVStatusTextField*> list_;
};

}  // namespace lumoro
