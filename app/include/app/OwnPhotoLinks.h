#pragma once
// The account tab's own photo: the avatar at the top of the screen is the
// chat avatar with its photo menu and upload progress, and "Update profile
// photo" opens the picture picker on it. A new photo goes to the cloud file
// store as the card's head image.

namespace lumoro {

struct AccountTabLinks;
class qorbUtils;

void addOwnPhotoLinks(AccountTabLinks& links, qorbUtils& fileStore);

}  // namespace lumoro
