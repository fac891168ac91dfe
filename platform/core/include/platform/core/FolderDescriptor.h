#pragma once
// A folder held open by its descriptor. Files made and renamed through it
// land in the folder that was opened, whatever happens to its path
// meanwhile: a folder renamed away and replaced by a link, or a link
// planted at any component of its path, cannot send them elsewhere. Names
// handed in are bare file names (no slash); a link at the name itself is
// never followed.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace plat {

class FolderDescriptor {
public:
    // `folder` opened as it stands now (links in its path followed once,
    // as the user's choice of folder may be one); none, with `error` set,
    // when it is no folder that can be opened.
    static std::shared_ptr<const FolderDescriptor> open(const std::filesystem::path& folder, std::error_code& error);

    ~FolderDescriptor();
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;

    int fd() const { return fd_; }
    // The path it was opened by.
    const std::filesystem::path& openedAs() const { return openedAs_; }
    // Where the folder is now (it may have been renamed since it was opened);
    // its opening path when the system cannot say.
    std::filesystem::path currentPath() const;
    // Whether the folder is no longer where it was when opened (renamed or
    // moved away meanwhile).
    bool hasMoved() const { return currentPath() != placeWhenOpened_; }

    // A new file `name` in the folder, made exclusively and never through a
    // link: its descriptor (write only), or -1 with errno set.
    int createNew(const std::string& name, mode_t mode) const;
    // `from` takes the name `to`, both in the folder; never replaces
    // anything at `to` (RENAME_NOREPLACE).
    bool renameWithoutReplacing(const std::string& from, const std::string& to, std::error_code& error) const;
    // Removes the file `name` (a link is removed, not followed).
    bool remove(const std::string& name, std::error_code& error) const;
    // Whether `name` is a plain file in the folder (a link is not).
    bool holdsPlainFile(const std::string& name) const;
    // Whether `name` is there at all (a link counts, followed or not).
    bool holds(const std::string& name) const;

private:
    FolderDescriptor(int fd, std::filesystem::path openedAs);

    int fd_;
    std::filesystem::path openedAs_;
    std::filesystem::path placeWhenOpened_;
};

using FolderDescriptorPtr = std::shared_ptr<const FolderDescriptor>;

}  // namespace plat
