#pragma once
// A small file store of pictures in the application's cache folder. A
// picture stored by name lies in "<cache folder>/<name>.tiff" and, whatever
// the extension says, holds the picture re-encoded as JPEG (factor 0.83).
// Reads and writes run on the concurrent queue "ImageStorage"; completions run
// there too, never on the main thread. Names are bare file names: one that
// carries a path is refused with a log line and its completion gets nothing.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

class ImageStorage {
public:
    static constexpr float kJpegFactor = 0.83f;
    using Loaded = std::function<void(const std::optional<std::string>& data)>;

    // The folder the named pictures lie in (the cache folder).
    static std::filesystem::path folder();
    static std::filesystem::path pathOfName(const std::string& name);

    static void saveImageWithName(const std::string& name, plat::ImagePtr image, std::function<void()> completion = {});
    static void saveImageWithPath(const std::filesystem::path& path, plat::ImagePtr image,
                                  std::function<void()> completion = {});
    static void loadFile(const std::string& name, Loaded completion);
    static void loadFileWithPath(const std::filesystem::path& path, Loaded completion);
    // On the caller's thread: the folder is emptied (made afresh) and the
    // shared image cache cleared, both halves.
    static void clearCache();
};

}  // namespace lumoro
