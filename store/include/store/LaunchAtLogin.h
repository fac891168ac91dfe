#pragma once
// The desktop's login item for this application: an XDG autostart entry
// ("<config>/autostart/lumoro-phone.desktop") that starts the running
// executable when the user signs in to the desktop.

#include <filesystem>

namespace lumoro {

class LaunchAtLogin {
public:
    inline static constexpr const char* kEntryName = "lumoro-phone.desktop";

    // `autostartFolder` empty: "<XDG config>/autostart"; `executable` empty: this process's own.
    explicit LaunchAtLogin(std::filesystem::path autostartFolder = {}, std::filesystem::path executable = {});

    // True when the entry exists and is not hidden (a user may switch it off
    // in the desktop's own settings by marking it hidden).
    bool isEnabled() const;
    bool enable();
    bool disable();

    std::filesystem::path entryFile() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path executable_;
};

}  // namespace lumoro
