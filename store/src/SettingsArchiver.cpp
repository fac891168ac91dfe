/*
 * Holds the user's settings in memory and keeps them as one JSON object under a single key of the
 * user defaults. Construction sets the defaults first and then lays a stored archive over them.
 * Setters change their field under the mutex, release it and call save(), which takes the mutex
 * itself and writes the whole object again. Listeners hear of mask changes made through
 * addOrRemoveSetting(). The launch-at-login state is not part of the archive; it is asked of the
 * login item each time.
 */
#include "store/SettingsArchiver.h"

#include <algorithm>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

constexpr const char* kMaskKey = "settings_mask";
constexpr const char* kFolderKey = "documents_folder";
constexpr const char* kLimitKey = "auto_download_limit_size";
constexpr const char* kSoundKey = "default_sound_notification";
constexpr const char* kSupportKey = "support_user_id";

// Appends the names without their extension, sorted within this folder only, so "Ping.aiff" gives
// "Ping". The extension test is case-sensitive. A folder that is missing or unreadable sets
// `error`, which ends the loop without an exception.
void addSoundFiles(const fs::path& folder, std::vector<std::string>& names) {
    std::error_code error;
    std::vector<std::string> found;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".aiff") found.push_back(entry->path().stem().string());
    }
    std::sort(found.begin(), found.end());
    names.insert(names.end(), found.begin(), found.end());
}

}  // namespace

SettingsArchiver& SettingsArchiver::instance() {
    static SettingsArchiver shared(plat::UserDefaults::standard(), std::make_shared<LaunchAtLogin>());
    return shared;
}

SettingsArchiver::SettingsArchiver(plat::UserDefaults& defaults, std::shared_ptr<LaunchAtLogin> loginItem)
    : defaults_(defaults), loginItem_(std::move(loginItem)) {
    // Must come before decode(), which returns early on an unreadable archive and keeps the held
    // value where one has the wrong type.
    initialize();
    if (defaults_.has(kArchiveKey)) decode(defaults_.data(kArchiveKey));
}

void SettingsArchiver::initialize() {
    std::lock_guard guard(mutex_);
    limitSize_ = kDefaultLimitSize;
    mask_ = kDefaultMask;
    documentsFolder_ = plat::folders::downloads().string();
    sound_ = kDefaultSound;
}

// A key missing from the archive reads as 0 or no text, as it always has;
// only the sound falls back to its default.
void SettingsArchiver::decode(const std::vector<uint8_t>& archive) {
    std::string error;
    auto read = plat::readJson(std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()), &error);
    if (!read || !read->is_object()) {
        LUM_LOG_ERROR("the settings archive cannot be read (%s); using the defaults",
                      read ? "not a JSON object" : error.c_str());
        return;
    }
    const plat::Value& values = *read;
    // A value of the wrong type (a damaged or hand-edited file) keeps the value
    // already held; a missing key still reads as 0 or no text.
    auto integer = [&](const char* key, int64_t held) -> int64_t {
        auto found = values.find(key);
        if (found == values.end()) return 0;
        if (found->is_number_integer()) return found->get<int64_t>();
        LUM_LOG_WARN("the settings archive's \"%s\" is no whole number; it keeps its value", key);
        return held;
    };
    auto text = [&](const char* key, const std::string& held) -> std::string {
        auto found = values.find(key);
        if (found == values.end()) return {};
        if (found->is_string()) return found->get<std::string>();
        LUM_LOG_WARN("the settings archive's \"%s\" is no text; it keeps its value", key);
        return held;
    };
    // Taken only after parsing, so other threads don't wait for it. The two lambdas touch no
    // member; they get the held value as an argument.
    std::lock_guard guard(mutex_);
    mask_ = static_cast<int32_t>(integer(kMaskKey, mask_));
    documentsFolder_ = text(kFolderKey, documentsFolder_);
    limitSize_ = static_cast<int32_t>(integer(kLimitKey, limitSize_));
    sound_ = text(kSoundKey, sound_);
    if (sound_.empty()) sound_ = kDefaultSound;
    auto support = values.find(kSupportKey);
    // An unsigned number is taken as it stands. Everything else goes through integer(), so a
    // missing id becomes 0 and a text leaves the held id in place.
    supportUserId_ = support != values.end() && support->is_number_unsigned()
                         ? support->get<uint64_t>()
                         : static_cast<uint64_t>(integer(kSupportKey, static_cast<int64_t>(supportUserId_)));
}

// Copies the fields under the lock and writes after releasing it. Callers must have let go of the
// mutex before they call this.
void SettingsArchiver::save() {
    plat::Value values;
    {
        std::lock_guard guard(mutex_);
        values = {{kMaskKey, mask_},
                  {kFolderKey, documentsFolder_},
                  {kLimitKey, limitSize_},
                  {kSoundKey, sound_},
                  {kSupportKey, supportUserId_}};
    }
    std::string archive = plat::writeJson(values);
    defaults_.setData(kArchiveKey, std::vector<uint8_t>(archive.begin(), archive.end()));
    defaults_.synchronize();
}

int32_t SettingsArchiver::mask() const {
    std::lock_guard guard(mutex_);
    return mask_;
}

// True only if all the given bits are set, while contain() returns those that are. With mask
// 0b0101 and bits 0b0110 this is false and contain() gives 0b0100.
bool SettingsArchiver::checkMaskedSetting(int32_t bits) const { return (mask() & bits) == bits; }

int32_t SettingsArchiver::contain(int32_t bits) const { return mask() & bits; }

// Saves without calling the listeners, as removeSetting() does too.
void SettingsArchiver::addSetting(int32_t bits) {
    {
        std::lock_guard guard(mutex_);
        mask_ |= bits;
    }
    save();
}

void SettingsArchiver::removeSetting(int32_t bits) {
    {
        std::lock_guard guard(mutex_);
        mask_ &= ~bits;
    }
    save();
}

// Switches the bits as one unit: a partly set group counts as off. With bits 0b011, a mask of
// 0b001 becomes 0b011, and the next call makes it 0b000. The listeners run before the mask is
// saved.
void SettingsArchiver::addOrRemoveSetting(int32_t bits) {
    {
        std::lock_guard guard(mutex_);
        if ((mask_ & bits) == bits) {
            mask_ &= ~bits;
        } else {
            mask_ |= bits;
        }
    }
    didChangeMask();
    save();
}

// Picks one option of a group. As the group is cleared first, bits inside it always end up set:
// mask 0b010 with group 0b110 and bits 0b010 drops to 0 and returns to 0b010, so choosing the
// current option again does not switch it off. Bits outside the group are simply toggled.
void SettingsArchiver::addOrRemoveSetting(int32_t bits, int32_t group) {
    {
        std::lock_guard guard(mutex_);
        mask_ &= ~group;
    }
    addOrRemoveSetting(bits);
}

// Calls the listeners from a copy with the mutex free, so a listener may read settings or remove
// itself during the call. The copied pointers keep each listener alive until the loop ends; one
// removed meanwhile can still get this call.
void SettingsArchiver::didChangeMask() {
    std::vector<std::shared_ptr<SettingsListener>> listeners;
    int32_t current;
    {
        std::lock_guard guard(mutex_);
        listeners = listeners_;
        current = mask_;
    }
    for (const auto& listener : listeners) listener->didChangeSettingsMask(current);
}

// Null is dropped here because didChangeMask() calls through each pointer unchecked. Duplicates
// are kept: a listener added twice is called twice, and one removeEventListener() takes out both
// entries.
void SettingsArchiver::addEventListener(std::shared_ptr<SettingsListener> listener) {
    if (!listener) return;
    std::lock_guard guard(mutex_);
    listeners_.push_back(std::move(listener));
}

void SettingsArchiver::removeEventListener(const std::shared_ptr<SettingsListener>& listener) {
    std::lock_guard guard(mutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::string SettingsArchiver::documentsFolder() const {
    std::lock_guard guard(mutex_);
    return documentsFolder_;
}

bool SettingsArchiver::setDocumentsFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    // create_directories() also returns false for a folder that already exists, so its result is
    // not used; the error and the directory test decide.
    if (error || !fs::is_directory(folder)) {
        LUM_LOG_ERROR("cannot use %s as the documents folder: %s", folder.c_str(), error.message().c_str());
        return false;
    }
    {
        std::lock_guard guard(mutex_);
        documentsFolder_ = folder.string();
    }
    save();
    return true;
}

int32_t SettingsArchiver::autoDownloadLimitSize() const {
    std::lock_guard guard(mutex_);
    return limitSize_;
}

void SettingsArchiver::setAutoDownloadLimitSize(int32_t bytes) {
    {
        std::lock_guard guard(mutex_);
        limitSize_ = bytes;
    }
    save();
}

std::string SettingsArchiver::soundNotification() const {
    std::lock_guard guard(mutex_);
    return sound_;
}

bool SettingsArchiver::setSoundNotification(const std::string& name) {
    // Must run before the mutex is taken, since soundsList() reads the current sound under it. The
    // folders are scanned on each call, so a sound whose file has gone is refused even if it is
    // the current one.
    auto sounds = soundsList();
    if (std::find(sounds.begin(), sounds.end(), name) == sounds.end()) return false;
    {
        std::lock_guard guard(mutex_);
        sound_ = name;
    }
    save();
    return true;
}

uint64_t SettingsArchiver::supportUserId() const {
    std::lock_guard guard(mutex_);
    return supportUserId_;
}

bool SettingsArchiver::setSupportUserId(uint64_t userId) {
    // 0 is what a missing id reads as, so it cannot be set as a real one.
    if (userId == 0) return false;
    {
        std::lock_guard guard(mutex_);
        supportUserId_ = userId;
    }
    save();
    return true;
}

// The stored archive goes first, then the fields are reset, and save() writes a new archive from
// them, so the key exists again afterwards.
void SettingsArchiver::drop() {
    defaults_.remove(kArchiveKey);
    defaults_.synchronize();
    initialize();
    save();
}

bool SettingsArchiver::isLaunchAtStartup() const { return loginItem_ && loginItem_->isEnabled(); }

void SettingsArchiver::toggleLaunchAtStartup() {
    if (!loginItem_) return;
    if (loginItem_->isEnabled()) {
        loginItem_->disable();
    } else {
        loginItem_->enable();
    }
}

// Asks at most once: the flag is set without waiting for the answer, and also when launching at
// login is already on or no `confirm` was given.
void SettingsArchiver::notifyOfLaunch(const Confirm& confirm) {
    if (defaults_.boolean(kLaunchNotifiedKey)) return;
    if (!isLaunchAtStartup() && confirm) {
        confirm("App.startupAtLaunch", "App.startupAtLaunchDesc", [this] {
            // Checked again because the state may have changed by the time the user answers. The
            // callback holds `this`, so the archiver must still exist then.
            if (!isLaunchAtStartup() && loginItem_) loginItem_->enable();
        });
    }
    defaults_.set(kLaunchNotifiedKey, true);
    defaults_.synchronize();
}

std::vector<std::string> SettingsArchiver::soundsList() const {
    std::vector<std::string> names = {"DefaultSoundName", "None"};
    for (const fs::path& folder : {plat::folders::home() / "Library/Sounds", fs::path("/Library/Sounds"),
                                   fs::path("/Network/Library/Sounds"), fs::path("/System/Library/Sounds")}) {
        addSoundFiles(folder, names);
    }
    std::string current = soundNotification();
    // Moves the current sound to the front and leaves the others in order: with "None" chosen the
    // list starts "None", "DefaultSoundName". A current name that is not listed moves nothing, and
    // a name found in two folders appears twice.
    std::stable_partition(names.begin(), names.end(), [&](const std::string& name) { return name == current; });
    return names;
}

}  // namespace lumoro
