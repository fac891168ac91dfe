#pragma once
// The signed-in user's photo for the account tab: the picture the stored
// user information names under "headimage" (a path below the service's
// download root). It is read from its cache file in the card folder (the
// lower-case MD5 of the path, with the path's ".jpg", ".gif" or ".png", else
// ".jpg"), or downloaded and kept there. A reply that is no picture is not
// kept and calls nothing.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

class AccountHeadImage {
public:
    using Completion = std::function<void(plat::ImagePtr picture)>;

    static std::filesystem::path cacheFile(const std::filesystem::path& cardFolder, const std::string& picturePath);

    // No picture path: `completion` at once with none. A cached picture: at
    // once with it. Otherwise on the main queue once the download gave a
    // picture, and never when it did not.
    static void load(const std::string& picturePath, const std::filesystem::path& cardFolder,
                     const std::string& downloadRoot, Completion completion);
};

}  // namespace lumoro
