#include "chat/engine/UserDisplayTexts.h"

#include <phonenumbers/phonenumberutil.h>

#include "AttachedValues.h"
#include "ChatText.h"
#include "TextRuns.h"
#include "chat/engine/ChatIcons.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/UserCategory.h"
#include "chat/engine/UserStatusCategory.h"
#include "chat/engine/UsersManager.h"
#include "foundation/SVDateUtils.h"
#include "foundation/StringUtils.h"

namespace lumoro {
namespace {

std::string kept(const std::shared_ptr<SVUser>& user, AttachedKey key) {
    return AttachedValues::shared().value<std::string>(user, key).value_or("");
}

std::string internationalForm(const std::string& digits) {
    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberUtil;
    const auto& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    const std::string plus = "+" + digits;
    if (util.Parse(plus, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR) return plus;
    std::string formatted;
    util.Format(number, PhoneNumberUtil::INTERNATIONAL, &formatted);
    return formatted;
}

using textruns::grey;
using textruns::rgb;
using textruns::whole;

const plat::Color kBlue = rgb(29, 128, 204);
const plat::Color kSecretGreen = rgb(69, 139, 66);

UserTitle run(const std::string& text, const plat::Color& color, const plat::Font& font) {
    auto title = std::make_shared<OVMutableAttributedString>();
    title->appendString(text, color);
    title->setFont(font, whole(*title));
    return title;
}

// The lock in front of the name, under the name's font.
UserTitle locked(const plat::TextAttachmentPtr& lock, const std::string& text, const plat::Color& color,
                 const plat::Font& font) {
    auto title = std::make_shared<OVMutableAttributedString>();
    if (lock) textruns::appendAttachment(*title, lock);
    title->appendString(text, color);
    title->setFont(font, whole(*title));
    return title;
}

UserTitle rowTitle(const std::string& name, int32_t kind) {
    const plat::Color color = kind == user_type::kContact ? grey(51) : kBlue;
    auto title = run(name, color, plat::Font::named("Helvetica", 14));
    title->setSelectionColor(rgb(255, 255, 255), grey(51));
    title->setSelectionColor(rgb(255, 255, 254), kBlue);
    title->setSelectionColor(rgb(255, 255, 253), kBlue);
    return title;
}

UserTitle secretRowTitle(const std::string& name) {
    const auto lock = encryptedIconAttachment();
    auto title = locked(lock, name, kSecretGreen, plat::Font::named("Helvetica", 14));
    if (lock) title->setSelectionAttachment(encryptedIconSelectedAttachment(), lock);
    title->setSelectionColor(rgb(255, 255, 255), kSecretGreen);
    return title;
}

UserTitle chatInfoRowTitle(const std::string& name) {
    auto title = run(name, grey(34), plat::Font::named("Helvetica", 12.5));
    title->setSelectionColor(grey(170), grey(34));
    return title;
}

UserTitle secretTitleBarTitle(const std::string& name) {
    auto title = locked(encryptedIconAttachmentBlack(), name, grey(34), plat::Font::named("HelveticaNeue", 14));
    textruns::alignWhole(*title, plat::TextAlignment::Center);
    return title;
}

UserTitle keptTitle(const std::shared_ptr<SVUser>& user, AttachedKey key) {
    return AttachedValues::shared().text(user, key);
}

}  // namespace

void rebuildNames(const std::shared_ptr<SVUser>& user) {
    if (!user) return;
    auto& values = AttachedValues::shared();
    const std::string wholeName = htmlentities(singleLine(trim(user->first_name + " " + user->last_name)));
    const std::string name = chattext::cutToUtf16Units(wholeName, kUserNameLength);
    values.set(user, AttachedKey::FullNameUncut, wholeName);
    values.set(user, AttachedKey::DFullName, name);
    const int32_t kind = type(user);
    const std::string titleBarName = kind == user_type::kOther ? phoneWithFormat(*user) : name;
    values.set(user, AttachedKey::DialogTitle, rowTitle(name, kind));
    values.set(user, AttachedKey::DialogTitleEncrypted, secretRowTitle(titleBarName));
    values.set(user, AttachedKey::ChatInfoTitle, chatInfoRowTitle(name));
    values.set(user, AttachedKey::TitleForMessage, textruns::titleBarTitle(titleBarName));
    values.set(user, AttachedKey::EncryptedTitleForMessage, secretTitleBarTitle(wholeName));
}

UserTitle dialogTitle(const std::shared_ptr<SVUser>& user) { return keptTitle(user, AttachedKey::DialogTitle); }
UserTitle dialogTitleEncrypted(const std::shared_ptr<SVUser>& user) {
    return keptTitle(user, AttachedKey::DialogTitleEncrypted);
}
UserTitle chatInfoTitle(const std::shared_ptr<SVUser>& user) { return keptTitle(user, AttachedKey::ChatInfoTitle); }
UserTitle titleForMessage(const std::shared_ptr<SVUser>& user) { return keptTitle(user, AttachedKey::TitleForMessage); }
UserTitle encryptedTitleForMessage(const std::shared_ptr<SVUser>& user) {
    return keptTitle(user, AttachedKey::EncryptedTitleForMessage);
}

std::string fullName(const std::shared_ptr<SVUser>& user) { return kept(user, AttachedKey::DFullName); }

std::string encryptedTitleName(const std::shared_ptr<SVUser>& user) { return kept(user, AttachedKey::FullNameUncut); }

std::string titleName(const std::shared_ptr<SVUser>& user) {
    if (user && type(user) == user_type::kOther) return phoneWithFormat(*user);
    return fullName(user);
}

std::string dialogFullName(const SVUser& user) {
    std::string name = trim(user.first_name);
    if (name.empty()) name = trim(user.last_name);
    if (name.empty()) name = chattext::localized("User.Deleted");
    return chattext::cutToUtf16Units(singleLine(name), kUserNameLength);
}

std::string phoneWithFormat(const SVUser& user) {
    if (user.phone.empty()) return chattext::localized("User.Hidden");
    return internationalForm(user.phone);
}

bool isOnline(const std::shared_ptr<SVUser>& user) {
    return user && isOnline(user, UsersManager::currentUserId());
}

bool isOnline(const std::shared_ptr<SVUser>& user, int32_t selfId) {
    return user && isOnline(user, selfId, ChatEngine::now());
}

bool isOnline(const std::shared_ptr<SVUser>& user, int32_t selfId, int32_t now) {
    if (!user) return false;
    if (selfId != 0 && user->n_id == selfId) return true;
    const int32_t seen = user->status ? lastSeenTime(*user->status) : 0;
    return now < seen;
}

std::string lastSeen(const std::shared_ptr<SVUser>& user) {
    return lastSeen(user, user ? UsersManager::currentUserId() : 0);
}

std::string lastSeen(const std::shared_ptr<SVUser>& user, int32_t selfId) {
    if (isOnline(user, selfId)) return chattext::localized("Account.Online");
    const int32_t seen = user && user->status ? lastSeenTime(*user->status) : 0;
    if (seen == -1) return chattext::localized("Account.Invisible");
    if (seen == 0) return chattext::localized("Account.Offline");
    return chattext::localized("Time.last_seen") + " " + SVDateUtils::stringForRelativeLastSeen(seen);
}

std::shared_ptr<SVInputUser> inputUser(const std::shared_ptr<SVUser>& user) {
    if (!user) return TL_inputUserEmpty::create();
    switch (type(user)) {
    case user_type::kContact: return TL_inputUserContact::create(user->n_id);
    case user_type::kForeign:
    case user_type::kOther: return TL_inputUserForeign::create(user->n_id, user->access_hash);
    case user_type::kSelf: return TL_inputUserSelf::create();
    default: return TL_inputUserEmpty::create();
    }
}

std::shared_ptr<SVInputPeer> inputPeer(const std::shared_ptr<SVUser>& user) {
    if (!user) return TL_inputPeerEmpty::create();
    if (dynamic_cast<const TL_userContact*>(user.get())) return TL_inputPeerContact::create(user->n_id);
    return TL_inputPeerForeign::create(user->n_id, user->access_hash);
}

}  // namespace lumoro
