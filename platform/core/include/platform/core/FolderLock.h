#pragma once
// A claim on a folder by one process: an exclusive lock (flock) on the folder
// itself and on a note file in it, held while the object lives and let go by
// the kernel when the process ends, however it ends. Unlike a socket in the
// runtime folder it holds for every process that sees the folder, whatever
// its XDG_RUNTIME_DIR (a second desktop login, a remote shell). The lock on
// the folder holds whatever happens to the note file (deleted, replaced);
// the one on the note file is what an earlier version of the program takes.
// The holder writes a note into the file (its process id, where to reach it)
// for a copy that finds the folder taken. Neither the holder nor a reader
// follows a link at the note's name.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class FolderLock {
public:
    // Takes the lock on `file`'s folder and on `file` (made 0600 when
    // missing; a link or other non-file at its name is set aside) without
    // waiting, and writes `note` into it; none when another process holds
    // either or the folder cannot be opened (`error` says which).
    static std::unique_ptr<FolderLock> take(const std::filesystem::path& file, const std::string& note,
                                            std::string* error = nullptr);
    // What the holder wrote; empty when nothing could be read (no plain file there).
    static std::string noteOf(const std::filesystem::path& file);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    FolderLock(int folderFd, int noteFd) : folderFd_(folderFd), noteFd_(noteFd) {}
    int folderFd_;
    int noteFd_;
};

}  // namespace plat
