#pragma once
// The photo the signed-in user uploaded in this session, by account id, for
// every place of her client that shows her avatar (the toolbar, her own
// bubbles, her own page and the account tab): kept once the file store took
// it and told on the bus (OWN_PICTURE_CHANGED, her account id as object).
// The directory's record still names the picture it had, so these places
// ask here first. Main thread.

#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

class OwnPicture {
public:
    static void set(const std::string& accountId, plat::ImagePtr picture);
    // That account's uploaded photo, unrounded; none when it uploaded none in this process.
    static plat::ImagePtr of(const std::string& accountId);
};

}  // namespace lumoro
