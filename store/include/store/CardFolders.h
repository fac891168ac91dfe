#pragma once
// The numbered local folders of the card utilities: card files, message
// media, QR codes, templates and so on, each a named folder inside the
// application's data folder ("downloads" inside the user's Downloads folder).

#include <filesystem>
#include <string>

namespace lumoro::card_folders {

inline constexpr int kCardFiles = 1;
inline constexpr int kDownloads = 12;

// The folder name of a kind ("mobrik" for card files); empty for an unknown kind.
std::string folderNameForKind(int kind);
// The folder of `kind` inside `appFolder` (the "Lumoro Phone" data folder);
// empty for an unknown kind. Kind 12 lies in the Downloads folder instead.
std::filesystem::path folderForKind(const std::filesystem::path& appFolder, int kind);
// The folder of `kind` in the standard data folder.
std::filesystem::path getFolderPathForFileType(int kind);

// The last path element of a name handed in by a peer or a card file: never
// a way out of the folder it is joined to. Empty for ".", ".." or nothing.
std::string bareFileName(const std::string& name);

// "a_b_3.json" -> "a_b": the name without its last "_" piece; "" without "_".
std::string getBizcardUUIDFromImageFilename(const std::string& name);
// "a_b_3.json" -> "a_b_": every piece but the last, each followed by "_";
// a name without "_" is returned as it is.
std::string getFilenamePartWithoutVersion(const std::string& name);
// A LIKE pattern (to be used with ESCAPE '\\') matching every text that begins
// with `prefix` exactly: "%", "_" and "\\" in it lose their pattern meaning, so
// a name sent by a peer can never widen the match to other cards.
std::string likePrefixPattern(const std::string& prefix);
// The display name from first, middle and last name (see the .cpp).
std::string formatNameString(const std::string& first, const std::string& middle, const std::string& last);

}  // namespace lumoro::card_folders
