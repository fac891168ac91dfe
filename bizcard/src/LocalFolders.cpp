// The numbered local folders and the helper's JSON files in them.

#include <fstream>
#include <sstream>

#include "bizcard/businessCardUtils.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "service/PropertyList.h"
#include "store/CardFolders.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

// Turns folder names and kind numbers into paths, and reads, writes and deletes the helper's files
// there. A kind becomes a folder name, then a path, and fileInKind joins a checked name to it; the
// JSON, property list and delete calls by kind all pass through that step. Writing makes no
// folder, so the kind's folder must exist by then; createLocalFileBucket makes the ones listed
// here. The Documents folder calls apply the same name rule through documentFile.
constexpr const char* kCreatedFolders[] = {"mobrik", "msgvoice", "msgimage", "qrcode", "template", "avatar",
                                           "group", "linkedin", "facebook", "voicemail", "domaincontroller", "msgfile"};

// A name a peer, a card file or a caller hands in may only name a file of the
// folder it is joined to.
bool isBareName(const std::string& name) {
    // "." and ".." hold no separator, so the loop below would let them through.
    if (name.empty() || name == "." || name == "..") return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and count
    // as a control character, while as 195 it passes.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// The bytes go to a neighbouring ".part" file that is then renamed over the target, so a reader of
// the target does not meet half-written text.
bool writeAtomically(const fs::path& file, const std::string& bytes) {
    const fs::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << bytes;
        // Pushes the buffered bytes out while the target is still untouched, so a full disk shows
        // here and the old file stays.
        if (!out.flush()) return false;
    }
    std::error_code failed;
    fs::rename(temporary, file, failed);
    if (failed) fs::remove(temporary, failed);
    return !failed;
}

}  // namespace

// "downloads" has a root of its own; "avatar", for example, becomes applicationFolder/avatar. An
// empty name gives an empty path, which callers must test before joining anything to it.
fs::path businessCardUtils::getFolderPathWithLocalFolder(const std::string& folderName) const {
    if (folderName.empty()) return {};
    if (folderName == "downloads") return parts_.downloadsFolder / "downloads";
    return parts_.applicationFolder / folderName;
}

fs::path businessCardUtils::getFolderPathForFileType(int kind) const {
    return getFolderPathWithLocalFolder(card_folders::folderNameForKind(kind));
}

void businessCardUtils::createFolderIfNotExist(const std::string& folderName) const {
    if (folderName.empty()) return;
    const fs::path folder = getFolderPathWithLocalFolder(folderName);
    // With an error code exists does not throw; a failed look reads as absent and the folder is
    // then ensured.
    std::error_code failed;
    if (fs::exists(folder, failed)) return;
    // The application folder is made too: the kind folders may be the first
    // thing a fresh account writes.
    if (!plat::folders::ensure(folder)) LUM_LOG_ERROR("Create folder error, %s", folder.string().c_str());
}

void businessCardUtils::createLocalFileBucket() const {
    for (const char* name : kCreatedFolders) createFolderIfNotExist(name);
}

// The one place where a kind and a name are joined. An empty folder is refused because joining to
// it would give a path relative to the working directory; "../x" is refused for its slash.
std::optional<fs::path> businessCardUtils::fileInKind(const std::string& name, int kind) const {
    const fs::path folder = getFolderPathForFileType(kind);
    if (folder.empty() || !isBareName(name)) return std::nullopt;
    return folder / name;
}

bool businessCardUtils::writeDictionaryAsJsonToFile(const plat::Value& dictionary, const std::string& name,
                                                     int kind) const {
    const std::optional<fs::path> file = fileInKind(name, kind);
    if (!file) {
        LUM_LOG_ERROR("Error: no file %zu characters long can be written to folder kind %d", name.size(), kind);
        return false;
    }
    // Serialised before any file is opened, so a value that throws leaves the stored file as it
    // was.
    std::string text;
    try {
        text = plat::writeJson(dictionary);
    } catch (const std::exception& error) {
        LUM_LOG_ERROR("Error: %s", error.what());
        return false;
    }
    return writeAtomically(*file, text);
}

namespace {

// None means no path or a file that cannot be opened; an empty file gives an empty string, which
// the parsers still receive.
std::optional<std::string> contentsOf(const std::optional<fs::path>& file) {
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

std::optional<plat::Value> businessCardUtils::readDictionaryFromJsonFile(const std::string& name, int kind) const {
    const std::optional<std::string> text = contentsOf(fileInKind(name, kind));
    return text ? plat::readJson(*text) : std::nullopt;
}

// False covers a refused name, a file that was not there and a failed removal; only the last is
// logged.
bool businessCardUtils::deleteFileInKind(const std::string& name, int kind) const {
    const std::optional<fs::path> file = fileInKind(name, kind);
    if (!file) return false;
    std::error_code failed;
    const bool removed = fs::remove(*file, failed);
    if (failed) LUM_LOG_ERROR("Unable to move file: %s", failed.message().c_str());
    return removed;
}

// Finds its file as the JSON reader does, but parses the text as a property list of strings.
std::optional<plat::Value> businessCardUtils::getDictionaryFromFile(const std::string& name, int kind) const {
    const std::optional<std::string> text = contentsOf(fileInKind(name, kind));
    return text ? detail::readStringDictionaryPlist(*text) : std::nullopt;
}

namespace {

// A file of the user's Documents folder by a bare name; none (logged) for any other name.
std::optional<fs::path> documentFile(const std::string& name) {
    if (!isBareName(name)) {
        LUM_LOG_ERROR("a name of %zu characters names no file of the Documents folder", name.size());
        return std::nullopt;
    }
    return plat::folders::documents() / name;
}

// Looks at the entry itself without following a link, so a link whose target is gone still counts
// as there and can be deleted or moved.
bool isThere(const fs::path& path) {
    std::error_code failed;
    return fs::exists(fs::symlink_status(path, failed));
}

// The same when something is there; none ("Can not find file to delete") when not.
std::optional<fs::path> existingDocumentFile(const std::string& name) {
    std::optional<fs::path> file = documentFile(name);
    // A refused name was already logged by documentFile, so it passes through as none without a
    // second message.
    if (file && !isThere(*file)) {
        LUM_LOG_ERROR("Can not find file to delete, %s.", file->string().c_str());
        return std::nullopt;
    }
    return file;
}

}  // namespace

void businessCardUtils::deleteFileFromDocumentFolder(const std::string& name) const {
    const std::optional<fs::path> file = documentFile(name);
    if (!file) return;
    std::error_code failed;
    // Removing an absent file returns false without setting an error, hence the separate "no such
    // file" text.
    if (!fs::remove(*file, failed) || failed)
        LUM_LOG_ERROR("Unable to move file: %s", failed ? failed.message().c_str() : "no such file");
}

void businessCardUtils::removeFileFromDocumentDirectory(const std::string& name) const {
    const std::optional<fs::path> file = existingDocumentFile(name);
    if (!file) return;
    std::error_code failed;
    fs::remove(*file, failed);
    if (failed) LUM_LOG_ERROR("Delete file error %s.", failed.message().c_str());
}

void businessCardUtils::moveFileFromDocumentDirectoryToBackup(const std::string& name) const {
    const std::optional<fs::path> file = existingDocumentFile(name);
    if (!file) return;
    // The suffix goes after the whole name: "a.txt" becomes "a.txt.bak" in the same folder.
    const fs::path backup = file->string() + ".bak";
    // A rename can replace an existing file, so an earlier backup is looked for first and kept.
    if (isThere(backup)) {
        LUM_LOG_ERROR("move file error %s exists already.", backup.string().c_str());
        return;
    }
    std::error_code failed;
    fs::rename(*file, backup, failed);
    if (failed) LUM_LOG_ERROR("move file error %s.", failed.message().c_str());
}

// "u1" removes "u1.dc". An identifier holding a slash is refused in fileInKind, and the result is
// not passed on.
void businessCardUtils::deleteUserDomainFile(const std::string& loginIdentifier) const {
    deleteFileInKind(loginIdentifier + ".dc", LocalFolderSet::kDomainController);
}

// Compares only the start marker FF D8 and the end marker FF D9; the bytes between are not read,
// and data after the end marker makes it false. The size test keeps size() - 2 from wrapping, and
// the shortest input that passes is the four bytes FF D8 FF D9.
bool businessCardUtils::dataIsValidJPEG(const std::string& bytes) {
    if (bytes.size() < 2) return false;
    auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    return at(0) == 0xFF && at(1) == 0xD8 && at(bytes.size() - 2) == 0xFF && at(bytes.size() - 1) == 0xD9;
}

}  // namespace lumoro
