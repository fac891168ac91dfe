/*
 * Makes a contact from a directory user or from a bare number, which then serves as both the name
 * and the only phone, labelled "home"; for a null user no name is set.
 */
#include "directory/records/personContact4.h"

#include "directory/model/lumDirectoryUser.h"

namespace lumoro {

personContact4 personContact4::forUser(const std::shared_ptr<lumDirectoryUser>& user) {
    personContact4 contact;
    contact.user = user;
    if (user) contact.name = user->getName();
    return contact;
}

personContact4 personContact4::forNumber(const std::string& number) {
    personContact4 contact;
    contact.name = number;
    contact.phones = std::vector<plat::Value>{plat::Value{{"phone", number}, {"label", "home"}}};
    return contact;
}

}  // namespace lumoro
