#pragma once
// One country of the phone sign-in: its calling code and its names.

#include <cstdint>
#include <string>

namespace lumoro {

struct CountryItem {
    int32_t countryCode = 0;
    // The short code ("de"), always lower case.
    std::string smallCountryName;
    // The name as the table writes it.
    std::string shortCountryName;
    // "<name> +<code>": the menu title and the sort key.
    std::string fullCountryName;
};

}  // namespace lumoro
