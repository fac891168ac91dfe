#pragma once
// The signed-in user's names after an edit (the toolbar's profile form, the
// account tab's editor), put everywhere they show: the own record the
// profile form reads, the own row of the company directory the contacts
// list is built from (CONTACTS_RELOAD builds its rows again), and the chat
// model's own user, whose USER_UPDATE_NAME redraws the account tab's name
// line and the user page. Main thread.

#include <string>

namespace lumoro {

class businessCardUtils;
class lumRestfulAPI;

void applyOwnNames(businessCardUtils& cards, const std::string& firstName, const std::string& lastName);
// The account tab's editor: the names go to the service with the rest of
// the own record as it stands (as the profile form sends them), and are
// applied once it keeps them; a refusal or a failure is shown and changes
// nothing.
void sendOwnNames(businessCardUtils& cards, lumRestfulAPI& api, const std::string& callId, const std::string& firstName,
                  const std::string& lastName);

}  // namespace lumoro
