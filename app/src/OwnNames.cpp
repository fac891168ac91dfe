/*
 * Changes the own first and last name on the server and then in the places the program keeps them.
 * sendOwnNames posts the new names along with other fields of the held record. Its reply handler
 * calls applyOwnNames on an "ok" status and otherwise shows an alert, so on this path the local
 * copies change after the server has agreed. applyOwnNames can also be called directly, without a
 * request.
 */
#include "app/OwnNames.h"

#include "bizcard/businessCardUtils.h"
#include "chat/engine/UsersManager.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "directory/ui/OwnProfileRules.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "service/lumRestfulAPI.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

void showRefusal(const std::string& text) {
    LUM_LOG_INFO("the own names are kept as they were; the alert says: %s", text.c_str());
    // The box holds the alert and the alert's block holds the box. This ring keeps the alert alive
    // after the function returns.
    auto kept = std::make_shared<std::shared_ptr<BlockAlert>>();
    *kept = BlockAlert::alertWithMessageText(LocalizedStringTable::lookup("Alert.Error"), text, [kept](long) {
        // Moving the alert out of the box breaks the ring, and the queued empty block lets go of
        // it in a later turn instead of in the middle of the alert's own callback.
        plat::dispatchMain([alert = std::move(*kept)] {});
    });
    (*kept)->show();
}

std::string textOf(const plat::Value& reply, const char* key) {
    // A reply that is no object, a missing key and a value that is not a string give an empty
    // text, so a numeric code reads as no code.
    const auto found = reply.is_object() ? reply.find(key) : reply.end();
    return reply.is_object() && found != reply.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

void applyOwnNames(businessCardUtils& cards, const std::string& firstName, const std::string& lastName) {
    const auto held = std::dynamic_pointer_cast<const lumDirectoryUser>(cards.mLumoroUserInfo());
    // The held record is const here, so a copy takes the new names and replaces it; the other
    // fields are kept.
    auto record = held ? std::make_shared<lumDirectoryUser>(*held) : std::make_shared<lumDirectoryUser>();
    record->firstname = firstName;
    record->lastname = lastName;
    cards.setMLumoroUserInfo(record);
    const std::string ownId = record->lumUserId();
    // With an empty own id the walk is skipped, as it would rename entries that have no id either.
    if (auto directory = cards.companyDirectory(); directory && directory->users && !ownId.empty())
        for (const auto& user : *directory->users)
            if (user && user->lumUserId() == ownId) {
                user->firstname = firstName;
                user->lastname = lastName;
            }
    UsersManager::sharedManager().updateAccount(firstName, lastName);
    // The contacts list builds its rows again from the directory it holds.
    Notification::performObject(CONTACTS_RELOAD);
    LUM_LOG_INFO("the own names are now %s %s", firstName.c_str(), lastName.c_str());
}

void sendOwnNames(businessCardUtils& cards, lumRestfulAPI& api, const std::string& callId, const std::string& firstName,
                  const std::string& lastName) {
    const auto held = std::dynamic_pointer_cast<const lumDirectoryUser>(cards.mLumoroUserInfo());
    const lumDirectoryUser now = held ? *held : lumDirectoryUser();
    int32_t flag = 0;
    try {
        // stoi throws on an empty, non-numeric or out-of-range text, and the flag is then sent as
        // 0.
        flag = std::stoi(now.acfp_flag.value_or("0"));
    } catch (...) {
        flag = 0;
    }
    LUM_LOG_INFO("the account tab sends the own names");
    api.updateUserInfoBySelf(callId, firstName, lastName, now.mobile.value_or(""), now.email_.value_or(""),
                             now.acfp_phone.value_or(""), flag,
                             [firstName, lastName](const plat::Value& reply, const std::optional<RestError>& error) {
                                 if (error) {
                                     LUM_LOG_WARN("the own names were not sent: %s", error->message.c_str());
                                     return showRefusal(error->message);
                                 }
                                 // The directory is looked up when the reply comes; the reference
                                 // passed in is not captured, as it may be gone by then.
                                 auto* held = dynamic_cast<businessCardUtils*>(DirectoryHolder::installed());
                                 if (textOf(reply, "status") == "ok" && held) return applyOwnNames(*held, firstName, lastName);
                                 const std::string code = textOf(reply, "code");
                                 LUM_LOG_WARN("the own names were refused (code \"%s\")", code.c_str());
                                 // A code without a text of its own gets the general error text.
                                 const auto text = ownprofile::alertTextForCode(code);
                                 showRefusal(LocalizedStringTable::lookup(text ? *text : "Alert.Error"));
                             });
}

}  // namespace lumoro
