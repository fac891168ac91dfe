/*
 * Registers the file store's default settings and reads them back from the user defaults. Each
 * getter calls ensureDefaults() first, so no caller has to register anything beforehand.
 */
#include "media/filestore/FileStoreSettings.h"

#include "foundation/AesHelpers.h"
#include "platform/core/UserDefaults.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"

namespace lumoro::filestore {

void registerFileStoreDefaults() {
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.registerDefaults({
        {kEncryptionConstant, "Hq4Tz9LpB2vYe7KdNs3R"},
        {kFolderText, "vorlam%@kestun"},
        {kFixedRoot, "http://files.lumoro.invalid/"},
    });
    registerAesDefaults(defaults);
    settings::registerServiceDefaults();
}

namespace {

void ensureDefaults() {
    // The static's initialiser runs once, even with several threads calling, and later calls cost
    // almost nothing.
    static const bool registered = (registerFileStoreDefaults(), true);
    (void)registered;
}

std::string secretSetting(const char* key) {
    ensureDefaults();
    // Read afresh on every call, so a changed setting takes effect, and its new value is also
    // given to the redactor.
    std::string value = plat::UserDefaults::standard().string(key);
    // Whatever passes through the service connection's log is cleaned of it.
    if (!value.empty()) redact::addSecret(value);
    return value;
}

}  // namespace

std::string encryptionConstant() { return secretSetting(kEncryptionConstant); }
std::string folderText() {
    ensureDefaults();
    return plat::UserDefaults::standard().string(kFolderText); }
std::string fixedRoot() {
    ensureDefaults();
    return plat::UserDefaults::standard().string(kFixedRoot); }

}  // namespace lumoro::filestore
