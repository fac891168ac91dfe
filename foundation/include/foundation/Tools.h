#pragma once
// Phone-number checks and the VoIP setting.

#include <optional>
#include <string>
#include <string_view>

namespace lumoro {

// The least the VoIP setting needs of the local store.
class SettingReader {
public:
    virtual ~SettingReader() = default;
    // The signed-in user's setting, or nullopt when none is stored.
    virtual std::optional<std::string> getSetting(const std::string& name) const = 0;
};

class Tools {
public:
    // 1 for an 11-digit mobile number, 2 for any 10 ASCII digits, 0 otherwise.
    static int getPhoneNumberCountryType(std::string_view number);
    // True for 11 digits "1" then one of 3, 4, 5, 7, 8 then 9 digits, or any
    // 10 ASCII digits.
    static bool checkPhoneNumberAvailabe(std::string_view number);
    // False only when "voip_enabled" is stored as exactly "NO". Reads the
    // local store, so it runs on the main thread.
    static bool getVoIPEnabled(const SettingReader& settings);
};

}  // namespace lumoro
