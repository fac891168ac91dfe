#pragma once
// The settings of the cloud file store. They are registered defaults of the
// standard user defaults, shipped with the values every client of the store
// shares, so an installation or a test can change them without a rebuild.
// The encryption constant and the folder text are secrets: they are never
// logged. The store's initialisation vector is foundation's
// "FileStoreInitVector"; the account is the service account.

#include <string>

namespace lumoro::filestore {

// 20 letters and digits mixed into every file key.
inline constexpr const char* kEncryptionConstant = "fileStore.encryptionConstant";
// The owner folder's text before hashing: six letters, "%@" for the owner id, six letters.
inline constexpr const char* kFolderText = "fileStore.folderText";
// The file service's fixed root: a plain prefix that the object path follows
// directly (no bucket). Any other root is a template "…%@…%@" of bucket and path.
inline constexpr const char* kFixedRoot = "fileStore.fixedRoot";

// Registers the built-in values (idempotent); the constructor of the client calls it.
void registerFileStoreDefaults();

std::string encryptionConstant();
std::string folderText();
std::string fixedRoot();

}  // namespace lumoro::filestore
