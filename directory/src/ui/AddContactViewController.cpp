#include "directory/ui/AddContactViewController.h"

#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVBlueInputTextField.h"

namespace lumoro {

namespace {

std::shared_ptr<OVBlueInputTextField> addContactField(plat::Rect frame, const char* placeholderKey) {
    auto field = OVBlueInputTextField::make(frame);
    field->setPlaceholderTitle(LocalizedStringTable::lookup(placeholderKey));
    field->setFont(plat::Font::named("HelveticaNeue", 13));
    field->setOutlineColors(plat::Color::rgb255(29, 128, 204), plat::Color::rgb255(222, 222, 222));
    return field;
}

}  // namespace

void AddContactView::initialize() {
    OVView::initialize();
    setBackgroundColor(plat::Color::rgb(1, 1, 1));
    const double width = bounds().width();
    firstName_ = addContactField({18, 150, width - 36, 35}, "AddContact.FirstNamePlaceholder");
    lastName_ = addContactField({18, 105, width - 36, 35}, "AddContact.LastNamePlaceholder");
    phone_ = addContactField({18, 60, width - 36, 35}, "AddContact.PhoneNumberPlaceholder");
    add_ = OVTextButton::standartUserProfileButtonWithTitle(LocalizedStringTable::lookup("AddContact.Add"));
    add_->setFont(plat::Font::named("HelveticaNeue", 14));
    add_->setAlignment(plat::TextAlignment::Center);
    add_->setFrame({0, 0, width, 47});
    add_->setTapBlock([this] { actionAddContact(); });
    for (const auto& view : {std::static_pointer_cast<plat::View>(firstName_), std::static_pointer_cast<plat::View>(lastName_),
                             std::static_pointer_cast<plat::View>(phone_), std::static_pointer_cast<plat::View>(add_)})
        addSubview(view);
}

void AddContactView::clear() {
    firstName_->setStringValue(std::string());
    lastName_->setStringValue(std::string());
    phone_->setStringValue(std::string());
}

void AddContactView::actionAddContact() {
    AddContactViewController* controller = controller_;
    if (!controller) return;
    auto close = [controller](bool added) {
        if (!added)
            alert(LocalizedStringTable::lookup("AddContact.NotRegistredTitle"),
                  LocalizedStringTable::lookup("AddContact.NotRegistredDescription"));
        controller->close();
    };
    if (!controller->importer()) return close(false);
    controller->importer()(firstName_->stringValue(), lastName_->stringValue(), phone_->stringValue(), close);
}

void AddContactViewController::loadView() {
    OVViewController::loadView();
    addContactView_ = OVView::make<AddContactView>(view()->bounds());
    addContactView_->setController(this);
    view()->addSubview(addContactView_);
}

void AddContactViewController::close() {
    if (rbl_) rbl_->close();
}

void AddContactViewController::clear() {
    if (addContactView_) addContactView_->clear();
}

}  // namespace lumoro
