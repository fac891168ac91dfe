#pragma once
// The display pattern of one country's national numbers.

#include <cstdint>
#include <string>

namespace lumoro {

struct PhoneFormatXItem {
    int32_t countryCode = 0;
    // The table's second field, case kept.
    std::string name;
    // "<third field> +<code>".
    std::string longName;
    // The pattern after its first blank, lower case ("xxxx xxxxxxx").
    std::string format;
    int32_t numSymbols = 0;
};

}  // namespace lumoro
