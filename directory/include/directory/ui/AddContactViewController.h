#pragma once
// The add-contact form (first name, last name, phone number and an add
// button) and the screen that shows it in the contacts list's popover.
// Adding hands the three texts to the screen's importer; once it answers
// (added, or refused with "AddContact.NotRegistredTitle"), the popover
// closes. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "uikit/menus/SorvantaPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVBlueInputTextField;
class OVTextButton;
class AddContactViewController;

class AddContactView : public OVView {
public:
    using OVView::OVView;
    void initialize() override;
    // Empties the three fields.
    void clear();
    void actionAddContact();
    void setController(AddContactViewController* controller) { controller_ = controller; }
    const std::shared_ptr<OVBlueInputTextField>& firstName() const { return firstName_; }
    const std::shared_ptr<OVBlueInputTextField>& lastName() const { return lastName_; }
    const std::shared_ptr<OVBlueInputTextField>& phoneNumber() const { return phone_; }
    const std::shared_ptr<OVTextButton>& addButton() const { return add_; }

private:
    AddContactViewController* controller_ = nullptr;
    std::shared_ptr<OVBlueInputTextField> firstName_, lastName_, phone_;
    std::shared_ptr<OVTextButton> add_;
};

class AddContactViewController : public OVViewController {
public:
    // (first name, last name, phone, answer(added)); the answer closes the popover.
    using Importer = std::function<void(const std::string&, const std::string&, const std::string&,
                                        std::function<void(bool added)>)>;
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
