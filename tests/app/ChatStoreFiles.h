#pragma once
// The signed-in account's chat store file (t70) under a test HOME, and a
// query of it through the sqlite3 program.

#include <filesystem>
#include <optional>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace apptest {

// The chat store of the signed-in account, once it exists.
inline std::optional<std::filesystem::path> chatStoreFileUnder(const std::filesystem::path& home) {
    const std::filesystem::path root = home / ".local/share/Lumoro Phone/database";
    std::error_code error;
    if (!std::filesystem::exists(root, error)) return std::nullopt;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
        if (entry.path().filename() == "t70") return entry.path();
    return std::nullopt;
}

// The query's output without its last line break.
inline std::string chatStoreQuery(const std::filesystem::path& file, const std::string& sql) {
    std::string text = testsupport::runCommand("sqlite3 '" + file.string() + "' \"" + sql + "\"").output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace apptest
