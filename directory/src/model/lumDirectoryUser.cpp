/*
 * Decodes a directory user from JSON and derives what the interface shows of them: names, phone
 * text, picture and styled titles. Decoding only fills fields; the titles appear when rebuildNames
 * runs, which draws on type() and phoneWithFormat(). The picture and the endpoint status may
 * arrive later through callbacks, which hold the user weakly so that a pending request does not
 * keep it alive.
 */
#include "directory/model/lumDirectoryUser.h"

#include <algorithm>

#include <phonenumbers/phonenumberutil.h>

#include "JsonFields.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumUserEndpoint.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/StringUtils.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/images/ImageAdditions.h"

namespace lumoro {

namespace {

using namespace directoryjson;

// A label other than the first three, unknown ones included, lands in lumorophone.
std::optional<std::string>* phoneFieldOf(lumDirectoryUser& user, const std::string& label) {
    if (label == "ext") return &user.ext;
    if (label == "phone") return &user.phone;
    if (label == "mobile") return &user.mobile;
    return &user.lumorophone;
}

// Read from the bundle once: every user without a picture of their own shows it.
const plat::ImagePtr& placeholderHead() {
    static const plat::ImagePtr picture = imageNamed("TabIconContacts");
    return picture;
}

// Fills the four phone fields from the entries, then drops from the list
// one entry of each label whose field was sent empty.
void readPhones(lumDirectoryUser& user, const plat::Value& list) {
    std::vector<plat::Value> entries(list.begin(), list.end());
    // Entries are taken in order, so a later number for the same field replaces an earlier one.
    for (const auto& entry : entries) {
        if (!entry.is_object()) continue;
        *phoneFieldOf(user, textOrEmpty(entry, "phoneLabel")) = textOrEmpty(entry, "phoneNumber");
    }
    const std::pair<const std::optional<std::string>*, const char*> fields[] = {
        {&user.ext, "ext"}, {&user.phone, "phone"}, {&user.mobile, "mobile"}, {&user.lumorophone, "lumorophone"}};
    for (const auto& [field, label] : fields) {
        // A field that was never sent has no entry to drop; only one that was sent empty does. For
        // ext "" and mobile "555", the ext entry goes and `phones` keeps the mobile one, while
        // user.ext stays set to the empty string.
        if (!field->has_value() || !(*field)->empty()) continue;
        for (auto at = entries.begin(); at != entries.end(); ++at) {
            if (at->is_object() && text(*at, "phoneLabel") == label) {
                entries.erase(at);
                // The erase invalidates `at`, so the loop must end here.
                break;
            }
        }
    }
    user.phones = std::move(entries);
}

// Splits 0xRRGGBB into its bytes: 0x1D80CC gives 29, 128, 204.
plat::Color rgb(int value) { return plat::Color::rgb255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

lumDirectoryUser::TitlePtr titleOf(const std::string& text, plat::Color color, const plat::Font& font) {
    auto title = std::make_shared<OVMutableAttributedString>();
    const auto range = title->appendString(text, color);
    // Set after the append, so that the range covers the whole text.
    title->setFont(font, {0, title->length()});
    (void)range;
    return title;
}

// Puts the attachment in front as one placeholder character that carries it in its style, which
// makes the title one character longer. Without an attachment the title is left as it is.
void prependAttachment(OVMutableAttributedString& title, const plat::TextAttachmentPtr& attachment) {
    if (!attachment) return;
    plat::TextStyle style;
    style.attachment = attachment;
    plat::AttributedString lock(std::u16string(1, plat::AttributedString::kAttachmentCharacter), style);
    lock.append(title);
    // Assigns only the base part: text and styles are replaced, while whatever the mutable type
    // holds of its own stays.
    static_cast<plat::AttributedString&>(title) = lock;
}

}  // namespace

// Cuts UTF-8 text to at most `units` UTF-16 units without splitting a character. For "a😀b" and 2
// units, "a" uses one, the emoji would bring the total to 3, and the result is "a".
std::string cutToUtf16Units(const std::string& text, size_t units) {
    size_t used = 0, at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A character of four UTF-8 bytes takes a surrogate pair in UTF-16; shorter ones take a
        // single unit.
        const size_t width = bytes == 4 ? 2 : 1;
        if (used + width > units) break;
        used += width;
        // The limit keeps `at` inside the text when its last character is cut short.
        at = std::min(text.size(), at + bytes);
    }
    return text.substr(0, at);
}

std::shared_ptr<lumDirectoryUser> lumDirectoryUser::initWithDictionary(const plat::Value* json) {
    auto user = std::make_shared<lumDirectoryUser>();
    // Made before the early returns, so memberships can be added even to a user decoded from
    // nothing.
    user->userGroups.emplace();
    if (!json) return user;
    user->ID = integer(*json, "id");
    const std::pair<std::optional<std::string>*, const char*> texts[] = {
        {&user->firstname, "firstname"}, {&user->lastname, "lastname"},     {&user->lumUserId_, "userid"},
        {&user->department, "department"}, {&user->headimage_, "headimage"}, {&user->title, "title"},
        {&user->displayname, "displayname"}, {&user->acfp_phone, "acfp_phone"}, {&user->acfp_flag, "acfp_flag"}};
    for (const auto& [field, key] : texts) *field = textOrEmpty(*json, key);
    const plat::Value* contact = objectMember(*json, "contactinfo");
    // Without contact details the phone and e-mail fields stay unset, which is different from
    // being empty.
    if (!contact) return user;
    user->contactInfo = *contact;
    if (const plat::Value* list = listMember(*contact, "Phone")) readPhones(*user, *list);
    if (const plat::Value* list = listMember(*contact, "Email")) {
        user->emails = std::vector<plat::Value>(list->begin(), list->end());
        if (!user->emails->empty()) user->email_ = text(user->emails->front(), "emailAddress");
    }
    return user;
}

// First name first, with the display name in brackets if there is one: "Ann Lee (annie)". The
// blank between the names is there even when one of them is missing.
std::string lumDirectoryUser::getName() const {
    const std::string names = firstname.value_or("") + " " + lastname.value_or("");
    if (!displayname || displayname->empty()) return names;
    return names + " (" + *displayname + ")";
}

std::string lumDirectoryUser::getUSName() const {
    const std::string names = lastname.value_or("") + " " + firstname.value_or("");
    if (!displayname || displayname->empty()) return names;
    return names + " (" + *displayname + ")";
}

// The first field that is set wins, in this order; with none set the result is unset as well.
std::optional<std::string> lumDirectoryUser::getPhone() const {
    if (lumorophone) return lumorophone;
    if (phone) return phone;
    if (mobile) return mobile;
    return ext;
}

// Returns a picture to show at once, the placeholder if need be. Without a picture name or a
// holder, `completion` is called with null before this returns; otherwise it is called only when a
// picture arrives.
plat::ImagePtr lumDirectoryUser::getHeadImage(std::function<void(plat::ImagePtr)> completion) {
    DirectoryHolder* holder = DirectoryHolder::installed();
    if (!headimage_ || headimage_->empty() || !holder) {
        if (completion) completion(nullptr);
        imageLoaded = false;
        return placeholderHead();
    }
    std::weak_ptr<lumDirectoryUser> weak = weak_from_this();
    auto image = holder->getDirectoryImageFromFileOrDownload(*headimage_, [weak, completion](plat::ImagePtr got) {
        if (!got || !completion) return;
        if (auto self = weak.lock()) self->imageLoaded = true;
        completion(got);
    });
    imageLoaded = image != nullptr;
    return image ? image : placeholderHead();
}

void lumDirectoryUser::setUserEndpointStatusWithDictionary(const plat::Value& json) {
    endpoint = lumUserEndpoint::decodeUserEndpointFromDictionary(json);
}

void lumDirectoryUser::getUserEndpointStatus(lumRestfulAPI& api, std::function<void(bool)> completion) {
    std::weak_ptr<lumDirectoryUser> weak = weak_from_this();
    api.getPbxUserPhoneStatus(lumUserId(), [weak, completion](const plat::Value& reply,
                                                               const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Call getPbxUserPhoneStatus error, %s ", error->message.c_str());
            if (completion) completion(false);
            return;
        }
        // The status stands at the top of this reply, not under "response" as in the reply for the
        // whole company.
        if (text(reply, "status") != "ok") {
            LUM_LOG_ERROR("Call getPbxUserPhoneStatus failed, %s ", textOrEmpty(reply, "message").c_str());
            if (completion) completion(false);
            return;
        }
        auto self = weak.lock();
        const plat::Value* endpoints = listMember(reply, "endpoints");
        // Only the first endpoint is used. An "ok" reply with no endpoints leaves the old one in
        // place and still reports success.
        if (self && endpoints && !endpoints->empty()) self->setUserEndpointStatusWithDictionary(endpoints->front());
        if (completion) completion(true);
    });
}

int32_t lumDirectoryUser::type() { return dType_ ? *dType_ : rebuildType(); }

int32_t lumDirectoryUser::rebuildType() {
    // A directory user is none of the chat schema's user kinds.
    setType(kDirectoryKind);
    return kDirectoryKind;
}

std::string lumDirectoryUser::phoneWithFormat() const {
    if (!phone || phone->empty()) return LocalizedStringTable::lookup("User.Hidden");
    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberUtil;
    const auto& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // With the region given as "ZZ", unknown, the parser needs the leading plus to find the
    // country code. "12025550123" comes out as "+1 202-555-0123"; a number that cannot be parsed
    // is returned with just the plus.
    const std::string plus = "+" + *phone;
    if (util.Parse(plus, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR) return plus;
    std::string formatted;
    util.Format(number, PhoneNumberUtil::INTERNATIONAL, &formatted);
    return formatted;
}

// Uses the first name alone, then the last name, then the text for a deleted user. Names are
// trimmed before the test, so one made of blanks counts as missing.
std::string lumDirectoryUser::dialogFullName() const {
    std::string name = trim(firstname.value_or(""));
    if (name.empty()) name = trim(lastname.value_or(""));
    if (name.empty()) name = LocalizedStringTable::lookup("User.Deleted");
    // New lines read as blanks in a list's one line.
    std::replace(name.begin(), name.end(), '\n', ' ');
    return cutToUtf16Units(name, kShortNameLength);
}

// Rebuilds the stored titles together. They hold copies of the text, so a later change of name or
// phone shows in them only after another run.
void lumDirectoryUser::rebuildNames() {
    // Trimmed after joining, so a user with only a last name gets no leading blank.
    const std::string full = htmlentities(singleLine(trim(firstname.value_or("") + " " + lastname.value_or(""))));
    const std::string shortText = cutToUtf16Units(full, kShortNameLength);
    // Despite its name this takes the shortened text; the uncut one goes only to
    // encryptedTitleForMessage_.
    fullName_ = shortText;
    const int32_t kind = type();
    // For a directory user the second text is the phone number, so dialogTitleEncrypted_ and
    // titleForMessage_ show that in place of the name.
    const std::string second = kind == kDirectoryKind ? phoneWithFormat() : shortText;
    const plat::Color nameColor = kind == 0 ? rgb(0x333333) : rgb(0x1D80CC);
    const plat::Font helvetica = plat::Font::named("Helvetica", 14);
    const plat::Font neue = plat::Font::named("HelveticaNeue", 14);

    dialogTitle_ = titleOf(shortText, nameColor, helvetica);
    dialogTitle_->setSelectionColor(rgb(0xFFFFFF), rgb(0x333333));
    dialogTitle_->setSelectionColor(rgb(0xFFFFFE), rgb(0x1D80CC));
    dialogTitle_->setSelectionColor(rgb(0xFFFFFD), rgb(0x1D80CC));

    dialogTitleEncrypted_ = titleOf(second, rgb(0x458B42), helvetica);
    prependAttachment(*dialogTitleEncrypted_, encryptedIconAttachment());
    // The selected icon is registered against the normal one, so both must exist.
    if (encryptedIconSelectedAttachment() && encryptedIconAttachment())
        dialogTitleEncrypted_->setSelectionAttachment(encryptedIconSelectedAttachment(), encryptedIconAttachment());
    dialogTitleEncrypted_->setSelectionColor(rgb(0xFFFFFF), rgb(0x458B42));

    chatInfoTitle_ = titleOf(shortText, rgb(0x222222), plat::Font::named("Helvetica", 12.5));
    chatInfoTitle_->setSelectionColor(rgb(0xAAAAAA), rgb(0x222222));

    titleForMessage_ = titleOf(second, rgb(0x222222), neue);
    encryptedTitleForMessage_ = titleOf(full, rgb(0x222222), neue);
    prependAttachment(*encryptedTitleForMessage_, encryptedIconAttachmentBlack());
}

}  // namespace lumoro
