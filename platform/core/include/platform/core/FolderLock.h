#pragma once
// A claim on a folder by one process: an exclusive lock (flock) on a file in
// it, held while the object lives and let go by the kernel when the process
// ends, however it ends. Unlike a socket in the runtime folder it holds for
// every process that sees the folder, whatever its XDG_RUNTIME_DIR (a second
// desktop login, a remote shell). The holder writes a note into the file (its
// process id, where to reach it) for a copy that finds it taken.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class FolderLock {
public:
    // Takes the lock on `file` (made 0600 when missing) without waiting and
    // writes `note` into it; none when another process holds it or the file
    // cannot be opened (`error` says which).
    static std::unique_ptr<FolderLock> take(const std::filesystem::path& file, const std::string& note,
                                            std::string* error = nullptr);
    // What the holder wrote; empty when nothing could be read.
    static std::string noteOf(const std::filesystem::path& file);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace plat
