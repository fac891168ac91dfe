#pragma once
// What every store does with its SQLite file before opening it for writing,
// without writing into it: a write-ahead log of another database beside it
// is moved aside (replayed, it would replace the store's pages by that
// database's; so is any log found after a clean close), and a damaged file (SQLite's quick check finds anything, or
// it reads no database) is set aside whole with its -wal, -shm and -journal
// files so a new one starts. Each is logged and told to the user
// (StoreNotices) with where the file is kept; nothing is deleted.

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumoro::store_file {

struct Checked {
    bool setAside = false;      // the file was damaged and is set aside: a new one starts
    int64_t schemaVersion = 0;  // the sound file's `PRAGMA user_version`
};

// `what` names the store in the user's words ("message store", "chat store").
Checked checkBeforeOpening(const std::filesystem::path& file, const std::string& what);

// After this program closed its connection to the file: when SQLite left no
// log beside it, that is recorded in the folder, so a log found there at the
// next open came from elsewhere (a log of another store need not carry a
// first page to tell it by) and is moved aside unreplayed. The record goes
// at that open, so after a crash the log is the store's own and replayed.
void recordCleanClose(const std::filesystem::path& file);

// Sets the file aside with the files SQLite keeps beside it and tells the
// user why (`reason`) and where it is kept; false when it could not be moved.
bool setDamagedAside(const std::filesystem::path& file, const std::string& what, const std::string& reason);

}  // namespace lumoro::store_file
