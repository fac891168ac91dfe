#pragma once
// What the photo, voice and document items share: their kind and the file
// name the cells show, and where a service message's file lives. A service
// message names its file; the name comes from the other party, so only a
// bare file name is taken, inside the folder of its kind: a name with a
// folder in it ("../x", "/etc/x") has no file.

#include <filesystem>
#include <optional>
#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessageTableItemMedia : public MessageTableItem {
public:
    enum class Kind { Photo, Audio, Document };
    // The card folders' kinds of the service path's media files.
    static constexpr int kVoiceFolder = 2;     // "msgvoice"
    static constexpr int kImageFolder = 3;     // "msgimage"
    static constexpr int kDocumentFolder = 13; // "msgfile"

    explicit MessageTableItemMedia(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string name) { fileName_ = std::move(name); }

    // The file `name` in the card folder of `folderKind`; none for a name
    // that is not a bare file name.
    static std::optional<std::filesystem::path> messageFile(int folderKind, const std::optional<std::string>& name);
    std::string identifier() const override;

private:
    Kind kind_;
    std::string fileName_;
};

}  // namespace lumoro
