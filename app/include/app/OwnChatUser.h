#pragma once
// The chat model's record of the signed-in account itself. The account's
// chat store keeps it like any user; at the first sign-in of an account
// there is none yet, and one is made: the next free user id, the account's
// number, and the names the company directory gives that number (the
// number itself while the directory does not know it).

#include <memory>
#include <string>
#include <vector>

#include "schema/Schema.h"

namespace lumoro {

class DirectoryLookup;

// The own user to add to the chat model, or none when `stored` holds one.
std::shared_ptr<SVUser> ownChatUser(const std::vector<std::shared_ptr<SVUser>>& stored, const std::string& number,
                                    DirectoryLookup* directory);
// The first and last name of a directory name ("First Last (Display)").
std::pair<std::string, std::string> namesOfDirectoryName(const std::string& name);

}  // namespace lumoro
