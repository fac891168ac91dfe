#pragma once
// The own-profile form of the toolbar's popover (300 by 350): picture,
// first and last name, mobile phone (reformatted while typing), e-mail,
// transfer phone and whether calls go to it. "Update Profile" checks the
// e-mail and the transfer phone, sends "UpdateUserInfoBySelf" and closes
// the popover at once; a refused update shows an alert, an accepted one
// takes the edited names into the session's own record and reloads it
// from the service.
//
// The form edits a copy of the own record: typing never changes the
// session's record, and a form closed without sending leaves it as it was.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/Image.h"
#include "uikit/text/OVBlueInputTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class lumDirectoryUser;
class lumRestfulAPI;
class OVTextButton;

struct OwnProfileLinks {
    // The session's own directory record (none before it is loaded).
    std::function<std::shared_ptr<const lumDirectoryUser>()> ownRecord;
    // Takes the sent record as the session's own after an accepted update.
    std::function<void(std::shared_ptr<lumDirectoryUser>)> applyOwnRecord;
    // Reloads the own record from the service (after an accepted update).
    std::function<void()> refreshOwnRecord;
    lumRestfulAPI* api = nullptr;
    std::function<std::string()> callId;
    // Closes the popover; shows an alert (none: the process's alert).
    std::function<void()> close;
    std::function<void(const std::string& title, const std::string& text)> alert;
};

// A field that reports each change of its text.
class OwnProfileField : public OVBlueInputTextField {
public:
    using OVBlueInputTextField::OVBlueInputTextField;
    void textDidChange() override {
        if (changed) changed();
    }
    std::function<void()> changed;
};

// A check box of the profile pages: a box and its title; a click or Space
// toggles it and tells `changed`.
class OwnProfileCheckBox : public OVView {
public:
    using OVView::OVView;
    bool isOn() const { return on_; }
    void setOn(bool on);
    std::function<void(bool on)> changed;
    void setTitle(std::string title) { title_ = std::move(title); }
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const plat::Event& e) override;
    void keyDown(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    bool on_ = false;
    std::string title_;
};

class UserInfoview : public OVView {
public:
    static constexpr int32_t kTransferOn = 4;

    UserInfoview(plat::Rect frame, OwnProfileLinks links) : OVView(frame), links_(std::move(links)) {}
    void initialize() override;

    // Validates, sends and closes (see above).
    void actionAddContact();
    // A field changed: recolours it, reformats the phone, copies the names
    // into the edited copy.
    void controlTextDidChange(OwnProfileField& field);
    bool becomeFirstResponder() override;
    // Empties first name, last name and phone, and the copy's names.
    void clear();
    // Fills the fields from a record (the own record when it arrives late).
    void setUser(const std::shared_ptr<const lumDirectoryUser>& record);

    const std::shared_ptr<lumDirectoryUser>& user() const { return edited_; }
    const std::shared_ptr<OwnProfileField>& firstName() const { return firstName_; }
    const std::shared_ptr<OwnProfileField>& lastName() const { return lastName_; }
    const std::shared_ptr<OwnProfileField>& phoneNumber() const { return phone_; }
    const std::shared_ptr<OwnProfileField>& email() const { return email_; }
    const std::shared_ptr<OwnProfileField>& transferPhone() const { return transfer_; }
    const std::shared_ptr<OwnProfileCheckBox>& checkTransfer() const { return checkTransfer_; }
    const std::shared_ptr<OVTextButton>& updateButton() const { return update_; }
    const plat::ImagePtr& avatarImage() const { return avatar_; }
    void drawRect(const plat::Rect& dirty) override;

private:
    std::shared_ptr<OwnProfileField> field(plat::Rect frame, const char* placeholderKey);
    void showAlert(const std::string& text);
    void answer(const plat::Value& reply, bool failed, const std::string& failure);

    OwnProfileLinks links_;
    std::shared_ptr<lumDirectoryUser> edited_;
    std::shared_ptr<OwnProfileField> firstName_, lastName_, phone_, email_, transfer_;
    std::shared_ptr<OwnProfileCheckBox> checkTransfer_;
    std::shared_ptr<OVTextButton> update_;
    plat::ImagePtr avatar_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
