#pragma once
// The general pasteboard: the system clipboard seen as plain text, an image
// and a list of file paths. Works within one process under the offscreen
// platform too, so tests can write and read it back.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace plat {

class Pasteboard {
public:
    static Pasteboard& general();

    // Empties the pasteboard and counts one change.
    void clearContents();

    // Each setter replaces everything on the pasteboard and counts one change.
    void setString(const std::string& utf8);
    void setImage(ImagePtr image);
    void setFilePaths(const std::vector<std::string>& paths);

    // None when there is no text on the pasteboard.
    std::optional<std::string> string() const;
    // Null when there is no image.
    ImagePtr image() const;
    // Local files on the pasteboard (file: URLs), in order.
    std::vector<std::string> filePaths() const;

    // Grows by one with every change, ours or another program's.
    int changeCount() const;

private:
    Pasteboard();
};

}  // namespace plat
