/*
 * Runs a small form that adds a contact from a name and a phone number. A tap on the button checks
 * the fields, locks the form and hands the three texts to an import function, whose answer either
 * raises an alert or closes the popover. The controller frames the form and passes close and clear
 * on to the popover and the form. The importing flag and the attempt counter, both kept by the
 * view, tie an answer to the tap that asked for it.
 */
#include "directory/ui/AddContactViewController.h"

#include <random>

#include "directory/model/NewContactsManager.h"
#include "directory/ui/OwnProfileRules.h"
#include "directory/ui/UserInfoview.h"
#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "uikit/controls/OVTextButton.h"

namespace lumoro {

namespace {

const plat::Color kFieldFocused = plat::Color::rgb255(0x1D, 0x80, 0xCC);
const plat::Color kFieldUnfocused = plat::Color::rgb255(0xDE, 0xDE, 0xDE);
const plat::Color kFieldError = plat::Color::rgb255(0xDD, 0x11, 0x11);

std::shared_ptr<OwnProfileField> addContactField(plat::Rect frame, const char* placeholderKey) {
    auto field = std::make_shared<OwnProfileField>(frame);
    field->setPlaceholderTitle(LocalizedStringTable::lookup(placeholderKey));
    field->setPlaceholderFont(plat::Font::named("HelveticaNeue", 13));
    field->setPlaceholderTextColor(plat::Color::rgb255(0xC8, 0xC8, 0xC8));
    field->setFont(plat::Font::named("HelveticaNeue", 13));
    field->setTextInsetX(7);
    field->setDrawsFocusRing(false);
    field->setOutlineColors(kFieldFocused, kFieldUnfocused);
    return field;
}

// The engine is seeded on the first call and then kept, so later calls continue one sequence. The
// cast keeps all 64 bits, so an id can be negative.
int64_t newClientId() {
    static std::mt19937_64 draws{std::random_device{}()};
    return static_cast<int64_t>(draws());
}

// The contacts manager's import (it answers once, on the main queue).
void importThroughContactsManager(const std::string& first, const std::string& last, const std::string& phone,
                                  std::function<void(bool)> answer) {
    NewContactsManager::sharedManager().importContact(
        TL_inputPhoneContact::create(newClientId(), phone, first, last),
        [answer](bool success, std::shared_ptr<SVContact>, std::shared_ptr<SVUser>) { answer(success); });
}

}  // namespace

void AddContactView::initialize() {
    OVView::initialize();
    setBackgroundColor(plat::Color::rgb(1, 1, 1));
    const double width = bounds().width();
    firstName_ = addContactField({106, 154, 172, 35}, "AddContact.FirstNamePlaceholder");
    lastName_ = addContactField({106, 110, 172, 35}, "AddContact.LastNamePlaceholder");
    phone_ = addContactField({18, 63, width - 40, 35}, "AddContact.PhoneNumberPlaceholder");
    std::weak_ptr<plat::View> weakSelf = weak_from_this();
    for (const auto& field : {firstName_, lastName_, phone_}) {
        // The field owns this callback: a strong capture of the field would keep it alive through
        // itself, and a strong capture of the form would close a cycle through its own fields.
        std::weak_ptr<OwnProfileField> weakField = field;
        field->changed = [weakSelf, weakField] {
            auto self = std::static_pointer_cast<AddContactView>(weakSelf.lock());
            if (auto changed = weakField.lock(); self && changed) self->controlTextDidChange(*changed);
        };
    }
    add_ = OVTextButton::standartUserProfileButtonWithTitle(LocalizedStringTable::lookup("AddContact.Add"));
    add_->setFont(plat::Font::named("HelveticaNeue", 14));
    add_->setAlignment(plat::TextAlignment::Center);
    // The button takes 0 to 47 and the phone field starts at 63, so 16 points stay free between
    // them.
    add_->setFrame({0, 0, width, 47});
    add_->setTapBlock([weakSelf] {
        if (auto self = std::static_pointer_cast<AddContactView>(weakSelf.lock())) self->actionAddContact();
    });
    for (const auto& view : {std::static_pointer_cast<plat::View>(firstName_), std::static_pointer_cast<plat::View>(lastName_),
                             std::static_pointer_cast<plat::View>(phone_), std::static_pointer_cast<plat::View>(add_)})
        addSubview(view);
}

bool AddContactView::becomeFirstResponder() { return firstName_ && firstName_->becomeFirstResponder(); }

void AddContactView::clear() {
    for (const auto& field : {firstName_, lastName_, phone_}) field->setOutlineColors(kFieldFocused, kFieldUnfocused);
    phone_->setStringValue(std::string());
    lastName_->setStringValue(std::string());
    firstName_->setStringValue(std::string());
}

void AddContactView::controlTextDidChange(OVBlueInputTextField& field) {
    field.setOutlineColors(kFieldFocused, kFieldUnfocused);
    field.setNeedsDisplay(true);
    // A name needs no more than its red outline dropped; the rest reformats the phone number.
    if (&field != phone_.get()) return;
    const std::string typed = phone_->stringValue();
    // The log gets the length and not the number itself.
    LUM_LOG_INFO("the add-contact phone field holds %zu characters", typed.size());
    const std::string shown = ownprofile::reformatPhone(typed);
    if (shown != typed) phone_->setStringValue(shown);
}

// Both outline colours turn red, so the mark shows with or without focus. It lasts until the
// field's text changes or clear() runs.
void AddContactView::markError(OVBlueInputTextField& field) const {
    field.setOutlineColors(kFieldError, kFieldError);
    field.setNeedsDisplay(true);
}

// The controller's importer comes first, then the view's own, then the contacts manager. An empty
// std::function counts as unset.
AddContactImporter AddContactView::importer() const {
    if (controller_ && controller_->importer()) return controller_->importer();
    if (importer_) return importer_;
    return importThroughContactsManager;
}

void AddContactView::actionAddContact() {
    if (importing_) return;
    // Both tests are made before either is acted on, so a form lacking both gets two red fields,
    // though the log then mentions the first name alone. The last name may be empty.
    const bool noFirstName = firstName_->stringValue().empty();
    const bool noPhone = phone_->stringValue().empty();
    if (noFirstName || noPhone) {
        plat::beep();
        if (noFirstName) markError(*firstName_);
        if (noPhone) markError(*phone_);
        LUM_LOG_INFO("the contact is not added: %s", noFirstName ? "no first name" : "no phone number");
        return;
    }
    // The lock and the new attempt number are set before the importer is called. If it answered
    // within the call and the lock came afterwards, the form would stay locked.
    importing_ = true;
    add_->setDisable(true);
    const uint64_t attempt = ++attempt_;
    std::weak_ptr<plat::View> weakSelf = weak_from_this();
    // A std::function can be copied, and the copies share this flag, so a second answer is dropped
    // whichever copy delivers it.
    auto once = std::make_shared<bool>(false);
    importer()(firstName_->stringValue(), lastName_->stringValue(), phone_->stringValue(),
               [weakSelf, attempt, once](bool added) {
                   if (*once) return;
                   *once = true;
                   auto self = std::static_pointer_cast<AddContactView>(weakSelf.lock());
                   if (self && attempt == self->attempt_) self->answered(added);
               });
}

// Unlocks the form whatever the answer. A refusal leaves the typed text in place for another try;
// on success the popover is told to close before finished_ runs.
void AddContactView::answered(bool added) {
    importing_ = false;
    add_->setDisable(false);
    LUM_LOG_INFO("the contact was %s", added ? "added" : "not added");
    if (!added) {
        alert(LocalizedStringTable::lookup("AddContact.NotRegistredTitle"),
              LocalizedStringTable::lookup("AddContact.NotRegistredDescription"));
        return;
    }
    if (controller_) controller_->close();
    if (finished_) finished_();
}

// The form sits one point inside a frame of the fields' grey: its popover,
// as white as the pane it opens over, shows where it ends.
void AddContactViewController::loadView() {
    OVViewController::loadView();
    view()->setBackgroundColor(plat::Color::rgb255(0xDE, 0xDE, 0xDE));
    addContactView_ = OVView::make<AddContactView>(view()->bounds().insetBy(kFrameWidth, kFrameWidth));
    // The form grows with the pane, so the grey frame keeps its width.
    addContactView_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    // The form reaches the importer and close() through its controller, so it is told of it before
    // it goes on screen.
    addContactView_->setController(this);
    view()->addSubview(addContactView_);
}

void AddContactViewController::close() {
    if (rbl_) rbl_->close();
}

// The form exists from loadView() on; before that there is nothing to empty.
void AddContactViewController::clear() {
    if (addContactView_) addContactView_->clear();
}

}  // namespace lumoro
