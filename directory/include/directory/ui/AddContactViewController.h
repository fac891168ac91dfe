#pragma once
// The add-contact form (first name, last name, phone number and an add
// button) and the screen that shows it in the contacts list's popover; the
// new-conversation popover hosts the form too. The phone field keeps at
// most 15 digits, formatted as typed ("+" alone empties it). An empty first
// name or phone turns that field #DD1111 with one beep; typing into it
// brings its normal colours back. A valid add locks the button and hands
// the three texts to the importer (by default the contacts manager's
// import), which answers once: the button unlocks, a refusal shows
// "AddContact.NotRegistredTitle", an added contact closes the host.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "uikit/menus/SorvantaPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OwnProfileField;
class OVBlueInputTextField;
class OVTextButton;
class AddContactViewController;

// (first name, last name, phone, answer(added)).
using AddContactImporter = std::function<void(const std::string&, const std::string&, const std::string&,
                                              std::function<void(bool added)>)>;

class AddContactView : public OVView {
public:
    static constexpr size_t kMostPhoneDigits = 15;
    using OVView::OVView;
    void initialize() override;
    // Empties the three fields and takes their red marks away.
    void clear();
    void actionAddContact();
    // A field's text changed (the fields call it themselves).
    void controlTextDidChange(OVBlueInputTextField& field);
    bool becomeFirstResponder() override;

    // The host: its importer and its closing (the contacts tab's popover page).
    void setController(AddContactViewController* controller) { controller_ = controller; }
    // For other hosts: the importer (none: the contacts manager's) and what a done add does.
    void setImporter(AddContactImporter importer) { importer_ = std::move(importer); }
    void setFinished(std::function<void()> finished) { finished_ = std::move(finished); }

    const std::shared_ptr<OwnProfileField>& firstName() const { return firstName_; }
    const std::shared_ptr<OwnProfileField>& lastName() const { return lastName_; }
    const std::shared_ptr<OwnProfileField>& phoneNumber() const { return phone_; }
    const std::shared_ptr<OVTextButton>& addButton() const { return add_; }
    bool isImporting() const { return importing_; }

private:
    void markError(OVBlueInputTextField& field) const;
    void answered(bool added);
    AddContactImporter importer() const;

    AddContactViewController* controller_ = nullptr;
    AddContactImporter importer_;
    std::function<void()> finished_;
    std::shared_ptr<OwnProfileField> firstName_, lastName_, phone_;
    std::shared_ptr<OVTextButton> add_;
    bool importing_ = false;
    // Bumped by each add, so only the answer to the latest one counts, once.
    uint64_t attempt_ = 0;
};

class AddContactViewController : public OVViewController {
public:
    // The grey frame round the form.
    static constexpr double kFrameWidth = 1;
    using Importer = AddContactImporter;
    using OVViewController::OVViewController;
    void loadView() override;
    // Closes the popover (nothing without one).
    void close();
    // Clears the form (nothing before it is built).
    void clear();
    void setImporter(Importer importer) { importer_ = std::move(importer); }
    const Importer& importer() const { return importer_; }
    void setRbl(std::shared_ptr<SorvantaPopover> popover) { rbl_ = std::move(popover); }
    const std::shared_ptr<SorvantaPopover>& rbl() const { return rbl_; }
    const std::shared_ptr<AddContactView>& addContactView() const { return addContactView_; }

private:
    std::shared_ptr<SorvantaPopover> rbl_;
    std::shared_ptr<AddContactView> addContactView_;
    Importer importer_;
};

}  // namespace lumoro
