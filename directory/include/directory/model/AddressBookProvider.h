#pragma once
// The people of the system address book, as the contacts manager compares
// them with the contacts already imported. This desktop has no system
// address book: the installed provider lists nobody.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumoro {

struct AddressBookPerson {
    // Stable for one person of the book.
    int64_t clientId = 0;
    std::optional<std::string> phone, firstName, lastName;
};

class AddressBookProvider {
public:
    virtual ~AddressBookProvider() = default;
    // Any thread; empty when there is no book or no access to it.
    virtual std::vector<AddressBookPerson> people() = 0;

    static std::shared_ptr<AddressBookProvider> none();
};

}  // namespace lumoro
