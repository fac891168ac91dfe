#pragma once
// Where received documents are saved: in the documents folder the user chose
// in the settings, under the name they were sent with. A name already taken
// there by another file (or a link) gets " (1)", " (2)"... before its
// extension, so a file of the user's is never replaced and no link is
// followed; the name is taken at once by an empty file, so two documents of
// one name never share it. A name starting with dots loses them (no hidden
// start-up file is made), and one too long for the folder's file system
// loses the end of its stem, keeping its extension. Which file holds
// which message's document is kept by the document's file-store name in an
// index file ("received-documents.json" in the message-file folder); a
// document the user sent is kept there too, by the file it was sent from.
//
// A reservation holds the folder open by its descriptor: the download is
// written and renamed through it, so a folder renamed away and replaced by a
// link meanwhile cannot redirect the bytes; they land in the folder that was
// reserved in, wherever it is by then.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/FolderDescriptor.h"
#include "platform/core/Value.h"

namespace lumoro {

// A name taken in a folder held open.
struct ReservedDocument {
    plat::FolderDescriptorPtr folder;
    std::string name;

    // Where the document is now: the folder's present place and the name.
    std::filesystem::path currentPath() const { return folder->currentPath() / name; }
};

class ReceivedDocuments {
public:
    explicit ReceivedDocuments(std::filesystem::path indexFile) : indexFile_(std::move(indexFile)) {}

    // The one the program uses, its index in the message-file folder.
    static ReceivedDocuments& shared();

    // A new empty file in `folder` for a document called `name`; none when
    // `name` is no bare file name or the folder cannot be written (logged).
    // Its name may differ from `name` (see above).
    std::optional<std::filesystem::path> reserve(const std::filesystem::path& folder, const std::string& name) const;
    // The same, the folder kept open for the download that fills the file.
    std::optional<ReservedDocument> reserveOpen(const std::filesystem::path& folder, const std::string& name) const;
    // Records that `file` holds the document stored as `remoteName`.
    void remember(const std::string& remoteName, const std::filesystem::path& file);
    // The file recorded for `remoteName`, while it is still there.
    std::optional<std::filesystem::path> fileOf(const std::string& remoteName) const;

private:
    // The index, read from its file on first use and kept (under the lock).
    plat::Value& index() const;

    std::filesystem::path indexFile_;
    mutable std::mutex mutex_;
    mutable std::optional<plat::Value> index_;
};

}  // namespace lumoro
