#pragma once
// The general pasteboard: the system clipboard seen as plain text, an image
// and a list of file paths. Works within one process under the offscreen
// platform too, so tests can write and read it back.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace plat {

// One item of the pasteboard, as readers see them in order: the text
// first, then one item per file, then the picture.
struct PasteboardItem {
    std::optional<std::string> text;
    std::optional<std::string> filePath;  // a local file (a "file:" URL)
    bool picture = false;
};

class Pasteboard {
public:
    static Pasteboard& general();

    // Empties the pasteboard and counts one change.
    void clearContents();

    // Each setter replaces everything on the pasteboard and counts one change.
    void setString(const std::string& utf8);
    void setImage(ImagePtr image);
    void setFilePaths(const std::vector<std::string>& paths);
    // Text, files and a picture at once (each may be absent).
    void setContents(const std::optional<std::string>& text, const std::vector<std::string>& paths, ImagePtr image);

    // None when there is no text on the pasteboard.
    std::optional<std::string> string() const;
    // Null when there is no image.
    ImagePtr image() const;
    // Local files on the pasteboard (file: URLs), in order.
    std::vector<std::string> filePaths() const;

    // The items in order: text, files, picture.
    std::vector<PasteboardItem> items() const;

    // Grows by one with every change, ours or another program's.
    int changeCount() const;

private:
    Pasteboard();
};

}  // namespace plat
