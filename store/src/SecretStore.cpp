/*
 * Chooses where secrets are kept: in the desktop's Secret Service if it is usable, otherwise in a
 * file with a separate key file.
 */
#include "store/SecretStore.h"

#include "FileSecretStore.h"
#include "SecretServiceStore.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"

namespace lumoro {

std::filesystem::path SecretStore::defaultSecretsFile() {
    return plat::folders::applicationSupport() / plat::folders::kAppFolderName / "secrets.dat";
}

// The key lies under the config folder and the secrets under application support, so the two files
// are located separately.
std::filesystem::path SecretStore::defaultKeyFile() {
    return plat::folders::config() / plat::folders::kAppFolderName / "secrets.key";
}

std::shared_ptr<SecretStore> SecretStore::openFile(std::filesystem::path secretsFile, std::filesystem::path keyFile) {
    return std::make_shared<FileSecretStore>(std::move(secretsFile), std::move(keyFile));
}

std::shared_ptr<SecretStore> SecretStore::openSecretService() {
    // Null tells openDefault() to fall back to the file.
    if (!SecretServiceStore::available()) return nullptr;
    return std::make_shared<SecretServiceStore>();
}

// The backend is chosen anew on each call; secrets already held by the other one are not copied
// over.
std::shared_ptr<SecretStore> SecretStore::openDefault() {
    if (auto desktop = openSecretService()) {
        LUM_LOG_INFO("secrets are kept by the desktop's Secret Service");
        return desktop;
    }
    LUM_LOG_INFO("no Secret Service on the session bus; secrets are kept in an encrypted file");
    return openFile(defaultSecretsFile(), defaultKeyFile());
}

}  // namespace lumoro
