#pragma once
// A one-line label showing the name of a user, a group chat or a broadcast
// list, kept current from the event bus ("USER_UPDATE_NAME",
// "CHAT_UPDATE_TITLE", "BROADCAST_UPDATE_TITLE"). It also shows the selected
// look of the row that holds it and highlights a search text in the name.
//
// The field shows one thing at a time: showing a directory user or a plain
// name forgets any schema user, chat or broadcast list it showed before (and
// the other way round), so a reused row never turns back into an earlier
// person when that person's name changes later.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "uikit/text/OVMutableAttributedString.h"
#include "uikit/text/OVNameTextFieldSources.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class OVNameTextField;

class OVNameTextFieldProtocol {
public:
    virtual ~OVNameTextFieldProtocol() = default;
    virtual void OVNameTextFieldDidChanged(OVNameTextField& field) = 0;
};

class OVNameTextField : public OVTextField {
public:
    // What the field shows.
    enum Type : int32_t { GroupChat = 0, User = 1, SecretChatUser = 2, Broadcast = 3 };

    static plat::Color nameBlue() { return plat::Color::rgb255(29, 128, 204); }
    static plat::Color highlightWhite() { return plat::Color::rgb255(255, 255, 250); }

    explicit OVNameTextField(plat::Rect frame = {});
    ~OVNameTextField() override;
    // A field set up and listening on the event bus.
    static std::shared_ptr<OVNameTextField> make(plat::Rect frame = {});
    // The set-up: a label that truncates its tail, listening on the bus. Runs
    // once; the setters run it too for fields made without make().
    void initialize();

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    int32_t type() const { return type_; }
    const std::optional<std::string>& selectText() const { return selectText_; }
    void setSelectText(std::optional<std::string> text);
    const std::shared_ptr<OVNameTextFieldProtocol>& nameDelegate() const { return nameDelegate_; }
    void setNameDelegate(std::shared_ptr<OVNameTextFieldProtocol> delegate) { nameDelegate_ = std::move(delegate); }

    const OVNameUserPtr& user() const { return user_; }
    const OVNameDirectoryUserPtr& lumUser() const { return lumUser_; }
    const OVNameChatPtr& chat() const { return chat_; }
    const OVNameBroadcastPtr& broadcast() const { return broadcast_; }

    OVTitleSelector selector() const { return selector_; }
    void setSelector(OVTitleSelector selector) { selector_ = selector; }
    OVTitleSelector encryptedSelector() const { return encryptedSelector_; }
    void setEncryptedSelector(OVTitleSelector selector) { encryptedSelector_ = selector; }

    const std::shared_ptr<plat::AttributedString>& currentAttributedString() const { return current_; }

    void setUser(const OVNameUserPtr& user) { setUser(user, false); }
    void setUser(const OVNameUserPtr& user, bool isEncrypted);
    void setLumUser(const OVNameDirectoryUserPtr& user) { setLumUser(user, false); }
    void setLumUser(const OVNameDirectoryUserPtr& user, bool isEncrypted);
    void setChat(const OVNameChatPtr& chat);
    void setBroadcast(const OVNameBroadcastPtr& broadcast);
    void setName(const std::string& name);

    // Applies the selected look and the search highlight, shows the title and
    // tells the delegates. A mutable title is switched in place and kept.
    void showTitle(const std::shared_ptr<plat::AttributedString>& title);
    // A title given by value is kept as a plain copy.
    void setAttributedStringValue(const plat::AttributedString& text) override;

    // Shows the current schema user, chat or broadcast list again from scratch.
    void update();

    // Bus handlers, with the object the notification carries.
    void userUpdateName(const OVNameUserPtr& user);
    void chatUpdateTitle(const OVNameChatPtr& chat);
    void broadcastUpdateTitle(const OVNameBroadcastPtr& broadcast);

    // The title of a plain name: the text in name blue (white when selected),
    // "Helvetica" 14.
    static std::shared_ptr<OVMutableAttributedString> nameTitle(const std::string& name);

private:
    void show(const std::shared_ptr<plat::AttributedString>& title);

    bool initialized_ = false;
    bool selected_ = false;
    int32_t type_ = GroupChat;
    std::optional<std::string> selectText_;
    std::shared_ptr<OVNameTextFieldProtocol> nameDelegate_;
    OVNameUserPtr user_;
    OVNameDirectoryUserPtr lumUser_;
    OVNameChatPtr chat_;
    OVNameBroadcastPtr broadcast_;
    OVTitleSelector selector_ = OVTitleSelector::dialogTitle;
    OVTitleSelector encryptedSelector_ = OVTitleSelector::dialogTitleEncrypted;
    std::shared_ptr<plat::AttributedString> current_;
};

}  // namespace lumoro
