/*
 * Runs the form in which users edit their own directory record. initialize() builds the controls
 * and ends in setUser, which fills them from a private copy of the record, edited_. The update
 * button leads to actionAddContact, which checks the input, sends it and closes the form without
 * waiting for the answer. The answer is handled by a callback that works on copies of the links
 * and of the sent record, and only an accepted update reaches the session's record.
 */
#include "directory/ui/UserInfoview.h"

#include "directory/model/lumDirectoryUser.h"
#include "directory/ui/OwnProfileRules.h"
#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "service/lumRestfulAPI.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/images/OVImageUtils.h"

namespace lumoro {

namespace {

const plat::Color kActiveBlue = plat::Color::rgb255(29, 128, 204);
const plat::Color kInactiveGrey = plat::Color::rgb255(222, 222, 222);
const plat::Rect kAvatarFrame{18, 260, 78, 78};

// The reply's own "status" or "code", also under "response".
std::string replyText(const plat::Value& reply, const char* key) {
    // The outer level wins, and a value that is neither text nor an integer counts as missing
    // there. For {"response": {"code": 7}} the outer level has no "code", so the nested one gives
    // "7". With no match the result is empty.
    for (const plat::Value* level : {&reply, reply.is_object() && reply.contains("response") ? &reply["response"] : nullptr}) {
        if (!level || !level->is_object() || !level->contains(key)) continue;
        const plat::Value& value = (*level)[key];
        if (value.is_string()) return value.get<std::string>();
        if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    }
    return std::string();
}

}  // namespace

// ---- The transfer check box ----

void OwnProfileCheckBox::setOn(bool on) {
    // Does not call changed, so setUser can set the box without it looking like a user's action;
    // mouseDown and keyDown make that call themselves.
    on_ = on;
    setNeedsDisplay(true);
}

void OwnProfileCheckBox::mouseDown(const plat::Event&) {
    setOn(!on_);
    if (changed) changed(on_);
}

void OwnProfileCheckBox::keyDown(const plat::Event& e) {
    if (e.keyCode != plat::KeyCode::Space) return OVView::keyDown(e);
    setOn(!on_);
    if (changed) changed(on_);
}

void OwnProfileCheckBox::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const double side = 14;
    // Centres the box on a whole point: in a height of 35, (35 - 14) / 2 is 10.5, which rounds to
    // 11.
    const plat::Rect box{0, std::round((bounds().height() - side) / 2), side, side};
    context->fillRect(box, kInactiveGrey);
    // The inset leaves one point of the grey square showing as the border.
    context->fillRect(box.insetBy(1, 1), on_ ? kActiveBlue : plat::Color::rgb(1, 1, 1));
    context->drawText(title_, {side + 8, box.minY() - 2, bounds().width() - side - 8, side + 4},
                      plat::TextAttributes{plat::Font::named("HelveticaNeue", 13), plat::Color::rgb255(51, 51, 51)});
}

// ---- The form ----

std::shared_ptr<OwnProfileField> UserInfoview::field(plat::Rect frame, const char* placeholderKey) {
    auto made = std::make_shared<OwnProfileField>(frame);
    made->setPlaceholderTitle(LocalizedStringTable::lookup(placeholderKey));
    made->setPlaceholderFont(plat::Font::named("HelveticaNeue", 13));
    made->setPlaceholderTextColor(plat::Color::rgb255(200, 200, 200));
    made->setFont(plat::Font::named("HelveticaNeue", 13));
    made->setOutlineColors(kActiveBlue, kInactiveGrey);
    // The field owns this callback, so a shared pointer to the field inside it would be a cycle
    // that never frees the field.
    OwnProfileField* raw = made.get();
    made->changed = [this, raw] { controlTextDidChange(*raw); };
    addSubview(made);
    return made;
}

void UserInfoview::initialize() {
    OVView::initialize();
    setBackgroundColor(plat::Color::rgb(1, 1, 1));
    const double width = bounds().width();
    // The avatar spans 18 to 96, so the name fields start at 106 to stay clear of it.
    firstName_ = field({106, 304, 172, 35}, "AddContact.FirstNamePlaceholder");
    lastName_ = field({106, 260, 172, 35}, "AddContact.LastNamePlaceholder");
    phone_ = field({18, 213, width - 40, 35}, "AddContact.PhoneNumberPlaceholder");
    email_ = field({18, 163, width - 40, 35}, "AddContact.EmailPlaceholder");
    transfer_ = field({18, 113, width - 40, 35}, "AddContact.TransferPhonePlaceholder");
    checkTransfer_ = OVView::make<OwnProfileCheckBox>(plat::Rect{18, 63, width - 40, 35});
    checkTransfer_->setTitle(LocalizedStringTable::lookup("AddContact.TransferPhonePlaceholder"));
    addSubview(checkTransfer_);
    update_ = OVTextButton::standartUserProfileButtonWithTitle(LocalizedStringTable::lookup("Update Profile"));
    update_->setFont(plat::Font::named("HelveticaNeue", 14));
    update_->setAlignment(plat::TextAlignment::Center);
    update_->setFrame({0, 0, width, 47});
    update_->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    update_->setTapBlock([this] { actionAddContact(); });
    addSubview(update_);
    avatar_ = imageNamed("contact_icon");
    // Has to come last, since setUser writes into every field and the check box without testing
    // that they exist.
    setUser(links_.ownRecord ? links_.ownRecord() : nullptr);
}

void UserInfoview::setUser(const std::shared_ptr<const lumDirectoryUser>& record) {
    // Either branch leaves edited_ non-null, which controlTextDidChange, clear and
    // actionAddContact rely on. Copying keeps unsent edits out of the record passed in.
    edited_ = record ? std::make_shared<lumDirectoryUser>(*record) : std::make_shared<lumDirectoryUser>();
    firstName_->setStringValue(edited_->firstname.value_or(""));
    lastName_->setStringValue(edited_->lastname.value_or(""));
    email_->setStringValue(edited_->email_.value_or(""));
    phone_->setStringValue(edited_->mobile.value_or(""));
    transfer_->setStringValue(edited_->acfp_phone.value_or(""));
    // The flag is stored as decimal text and compared with kTransferOn in that form; a missing
    // flag shows as off.
    checkTransfer_->setOn(edited_->acfp_flag.value_or("") == std::to_string(kTransferOn));
    LUM_LOG_INFO("own profile form shows %s %s", edited_->firstname.value_or("").c_str(),
                 edited_->lastname.value_or("").c_str());
    if (!record) return;
    // The picture may arrive after the form is destroyed. The block holds a bare this, so the
    // token must be tested on the main queue before any member is touched.
    std::weak_ptr<int> alive = alive_;
    edited_->getHeadImage([this, alive](plat::ImagePtr image) {
        plat::dispatchMain([this, alive, image] {
            if (alive.expired()) return;
            avatar_ = image ? OVImageUtils::roundedImageNew(image, kAvatarFrame.size) : imageNamed("contact_icon");
            setNeedsDisplay(true);
        });
    });
}

void UserInfoview::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    context->fillRect(bounds(), plat::Color::rgb(1, 1, 1));
    if (avatar_) context->drawImage(*avatar_, kAvatarFrame);
    context->fillRect({0, 46, bounds().width(), 1}, plat::Color::rgb255(228, 228, 228));
}

bool UserInfoview::becomeFirstResponder() {
    plat::Window* shown = window();
    // Passes the focus on to the first name field; without a window there is nothing to focus and
    // the result is false.
    return shown && shown->makeFirstResponder(firstName_.get());
}

void UserInfoview::controlTextDidChange(OwnProfileField& changed) {
    changed.setOutlineColors(kActiveBlue, kInactiveGrey);
    if (&changed == phone_.get()) {
        const std::string shown = ownprofile::reformatPhone(phone_->stringValue());
        // Writes back only when the formatting changed something, so text already in shape is left
        // untouched.
        if (shown != phone_->stringValue()) phone_->setStringValue(shown);
        return;
    }
    // Only the form's copy: the session's record changes once the service took it.
    edited_->firstname = firstName_->stringValue();
    edited_->lastname = lastName_->stringValue();
}

void UserInfoview::clear() {
    // The e-mail, the transfer phone and the check box keep their contents.
    for (const auto& emptied : {firstName_, lastName_, phone_}) {
        emptied->setOutlineColors(kActiveBlue, kInactiveGrey);
        emptied->setStringValue(std::string());
    }
    edited_->firstname = std::string();
    edited_->lastname = std::string();
}

void UserInfoview::showAlert(const std::string& text) {
    const std::string title = LocalizedStringTable::lookup("Alert.Error");
    if (links_.alert) links_.alert(title, text);
    else alert(title, text);
}

void UserInfoview::actionAddContact() {
    const std::string first = firstName_->stringValue();
    std::string last = lastName_->stringValue();
    std::string phone = phone_->stringValue();
    const std::string mail = email_->stringValue();
    const std::string transfer = transfer_->stringValue();
    // Backspace characters are stripped only when the name starts with one, and then all of them
    // go: "\bSmi\bth" becomes "Smith", while "Smi\bth" stays as it is.
    if (!last.empty() && last.front() == '\b') std::erase(last, '\b');
    // Works on the local copy, so "555-1234" is sent as "5551234" while the field keeps its
    // hyphen.
    std::erase(phone, '-');
    // An empty e-mail or transfer phone is accepted unchecked. The first failed check shows its
    // alert and returns, leaving the form open with nothing sent.
    if (!mail.empty() && !ownprofile::checkEmailAvailabe(mail)) {
        LUM_LOG_INFO("own profile not sent: the e-mail address does not pass");
        return showAlert(LocalizedStringTable::lookup("Email format error"));
    }
    if (!transfer.empty() && !ownprofile::checkPhoneNumberAvailabe(transfer)) {
        LUM_LOG_INFO("own profile not sent: the transfer phone does not pass");
        return showAlert(LocalizedStringTable::lookup("phone number format error"));
    }
    const int32_t flag = checkTransfer_->isOn() ? kTransferOn : 0;
    lumRestfulAPI& api = links_.api ? *links_.api : lumRestfulAPI::shareRestfulAPI();
    const std::string accountId = links_.callId ? links_.callId() : std::string();
    // Starting from edited_ keeps the record's other values; the fields below are then overwritten
    // with exactly what the request carries, so applyOwnRecord gets what the service accepted.
    auto sent = std::make_shared<lumDirectoryUser>(*edited_);
    sent->firstname = first;
    sent->lastname = last;
    sent->mobile = phone;
    sent->email_ = mail;
    sent->acfp_phone = transfer;
    // The same decimal form setUser compares against when the record is shown again.
    sent->acfp_flag = std::to_string(flag);
    // The reply comes after the form is gone: it holds only what it needs.
    OwnProfileLinks links = links_;
    api.updateUserInfoBySelf(accountId, first, last, phone, mail, transfer, flag,
                             [links, sent](const plat::Value& reply, const std::optional<RestError>& error) {
                                 auto show = [&links](const std::string& text) {
                                     const std::string title = LocalizedStringTable::lookup("Alert.Error");
                                     if (links.alert) links.alert(title, text);
                                     else alert(title, text);
                                 };
                                 // An error ends the handling here, before the reply is read, so
                                 // the record stays as it was.
                                 if (error) return show(error->message);
                                 if (replyText(reply, "status") == "ok") {
                                     LUM_LOG_INFO("own profile updated");
                                     // The sent values are applied first, and only then is a
                                     // refresh requested.
                                     if (links.applyOwnRecord) links.applyOwnRecord(sent);
                                     if (links.refreshOwnRecord) links.refreshOwnRecord();
                                     return;
                                 }
                                 const auto text = ownprofile::alertTextForCode(replyText(reply, "code"));
                                 LUM_LOG_WARN("own profile update refused (code \"%s\")", replyText(reply, "code").c_str());
                                 // A code without a text of its own raises no alert and leaves
                                 // only the log entry.
                                 if (text) show(LocalizedStringTable::lookup(*text));
                             });
    LUM_LOG_INFO("own profile sent");
    // Kept last because closing may release the form, so no member should be used after it.
    if (links_.close) links_.close();
}

}  // namespace lumoro
