#pragma once
// The user's application preferences that belong to no account: a mask of
// on/off choices, the folder for received documents, the size limit of
// automatic downloads, the notification sound and the support user's id,
// archived as one value under "kArchivedSettings" in the user defaults and
// rewritten on every change. Also the launch-at-login choice.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/UserDefaults.h"
#include "store/LaunchAtLogin.h"

namespace lumoro {

// Bits of the settings mask.
namespace settings_bit {
inline constexpr int32_t kAutoVideoGroup = 2;
inline constexpr int32_t kAutoVideoPrivate = 4;
inline constexpr int32_t kAutoVoiceGroup = 8;
inline constexpr int32_t kAutoVoicePrivate = 16;
inline constexpr int32_t kAutoDocumentsGroup = 32;
inline constexpr int32_t kAutoDocumentsPrivate = 64;
inline constexpr int32_t kEnterSends = 128;
inline constexpr int32_t kCommandEnterSends = 256;
inline constexpr int32_t kOnlineWhileActive = 512;
inline constexpr int32_t kStayOnline = 1024;
inline constexpr int32_t kOpenDocuments = 2048;
inline constexpr int32_t kLinksInBackground = 4096;
inline constexpr int32_t kSoundEffects = 8192;
inline constexpr int32_t kBlockedUsersLoaded = 16384;
inline constexpr int32_t kSendKeyGroup = kEnterSends | kCommandEnterSends;
inline constexpr int32_t kOnlineGroup = kOnlineWhileActive | kStayOnline;
}  // namespace settings_bit

class SettingsListener {
public:
    virtual ~SettingsListener() = default;
    virtual void didChangeSettingsMask(int32_t mask) = 0;
};

class SettingsArchiver {
public:
    inline static constexpr const char* kArchiveKey = "kArchivedSettings";
    inline static constexpr const char* kLaunchNotifiedKey = "startAtLaunchNotified";
    inline static constexpr int32_t kDefaultMask = 8856;  // 8 | 16 | 128 | 512 | 8192
    inline static constexpr int32_t kDefaultLimitSize = 10485760;
    inline static constexpr const char* kDefaultSound = "DefaultSoundName";

    // The shared instance over the standard user defaults, made on first use.
    static SettingsArchiver& instance();

    // Reads the archive from `defaults`; defaults when there is none or it
    // cannot be decoded.
    SettingsArchiver(plat::UserDefaults& defaults, std::shared_ptr<LaunchAtLogin> loginItem);

    int32_t mask() const;
    bool checkMaskedSetting(int32_t bits) const;  // every given bit is set (0 gives true)
    int32_t contain(int32_t bits) const;          // the given bits that are set
    void addSetting(int32_t bits);
    void removeSetting(int32_t bits);
    // Clears the bits when all are set, otherwise sets them; tells the listeners.
    void addOrRemoveSetting(int32_t bits);
    // Clears every set bit of `group` first, so the chosen bit ends up alone.
    void addOrRemoveSetting(int32_t bits, int32_t group);
    void didChangeMask();
    void addEventListener(std::shared_ptr<SettingsListener> listener);
    void removeEventListener(const std::shared_ptr<SettingsListener>& listener);

    std::string documentsFolder() const;
    bool setDocumentsFolder(const std::filesystem::path& folder);
    int32_t autoDownloadLimitSize() const;
    void setAutoDownloadLimitSize(int32_t bytes);
    std::string soundNotification() const;
    bool setSoundNotification(const std::string& name);  // only an available sound
    uint64_t supportUserId() const;
    bool setSupportUserId(uint64_t userId);  // 0 is refused

    // Forgets the archive and returns to the defaults; the support user id
    // and the listeners stay.
    void drop();

    bool isLaunchAtStartup() const;
    void toggleLaunchAtStartup();
    // Asks once whether to start at login. `confirm` shows the question with
    // the given localisation keys and runs its third argument on "Yes".
    using Confirm = std::function<void(const std::string& titleKey, const std::string& textKey,
                                       std::function<void()> onYes)>;
    void notifyOfLaunch(const Confirm& confirm);

    // The available notification sounds: "DefaultSoundName", "None", then the
    // ".aiff" sound files of the sound folders, the current choice first.
    std::vector<std::string> soundsList() const;

    void save();

private:
    void initialize();
    void decode(const std::vector<uint8_t>& archive);

    plat::UserDefaults& defaults_;
    std::shared_ptr<LaunchAtLogin> loginItem_;
    mutable std::recursive_mutex mutex_;
    int32_t mask_ = kDefaultMask;
    std::string documentsFolder_;
    int32_t limitSize_ = kDefaultLimitSize;
    std::string sound_ = kDefaultSound;
    uint64_t supportUserId_ = 0;
    std::vector<std::shared_ptr<SettingsListener>> listeners_;
};

}  // namespace lumoro
