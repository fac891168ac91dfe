/*
 * Maps folder kinds to paths and turns file and person names into the forms the card rows need. A
 * kind becomes a folder name first and then a path, and an unknown kind stays empty through both
 * steps. A stored file name is cut at its last underscore and can then be escaped for a prefix
 * search. The functions keep no state.
 */
#include "store/CardFolders.h"

#include <array>

#include "platform/core/StandardFolders.h"

namespace fs = std::filesystem;

namespace lumoro::card_folders {
namespace {

// Order is meaning: kind 1 is the first entry.
constexpr std::array<const char*, 13> kFolderNames = {
    "mobrik", "msgvoice", "msgimage", "qrcode", "template", "avatar", "group",
    "linkedin", "facebook", "voicemail", "domaincontroller", "downloads", "msgfile"};

}  // namespace

std::string folderNameForKind(int kind) {
    if (kind < 1 || kind > static_cast<int>(kFolderNames.size())) return {};
    return kFolderNames[static_cast<size_t>(kind - 1)];
}

// Downloads sits under the user's downloads folder, not the app folder.
fs::path folderForKind(const fs::path& appFolder, int kind) {
    std::string name = folderNameForKind(kind);
    if (name.empty()) return {};
    if (kind == kDownloads) return plat::folders::downloads() / name;
    return appFolder / name;
}

fs::path getFolderPathForFileType(int kind) {
    return folderForKind(plat::folders::applicationSupport() / plat::folders::kAppFolderName, kind);
}

// Cuts at either kind of slash: "a/b\c.png" gives "c.png".
std::string bareFileName(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    if (bare == "." || bare == "..") return {};
    return bare;
}

std::string getBizcardUUIDFromImageFilename(const std::string& name) {
    size_t last = name.rfind('_');
    return last == std::string::npos ? std::string() : name.substr(0, last);
}

// Keeps the underscore: "ab_3.png" gives "ab_", while getBizcardUUIDFromImageFilename gives "ab".
std::string getFilenamePartWithoutVersion(const std::string& name) {
    size_t last = name.rfind('_');
    return last == std::string::npos ? name : name.substr(0, last + 1);
}

std::string likePrefixPattern(const std::string& prefix) {
    std::string pattern;
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

std::string formatNameString(const std::string& first, const std::string& middle, const std::string& last) {
    const std::string& leading = first.empty() ? last : first;
    // A first byte of 128 or more means non-ASCII UTF-8, which puts the last name first without
    // spaces.
    bool nonLatinLead = !leading.empty() && static_cast<unsigned char>(leading[0]) >= 128;
    std::string name;
    auto append = [&](const std::string& part, bool spaced) {
        if (part.empty()) return;
        if (spaced && !name.empty()) name += ' ';
        name += part;
    };
    if (nonLatinLead) {
        append(last, false), append(middle, false), append(first, false);
    } else {
        append(first, true), append(middle, true), append(last, true);
    }
    return name;
}

}  // namespace lumoro::card_folders
