#pragma once
// What the account tab opens that lives in other subsystems (call-center
// administration, documents, remote control, the photo picker, the settings
// window, the chat model's own user). Each link defaults to a logged line,
// so the tab works before those subsystems hand in their screens.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class BTRImageView;
class OVViewController;

struct AccountNames {
    std::string firstName;
    std::string lastName;
};

struct AccountTabLinks {
    std::function<void()> openCallQueue, openAutoCallPhone, openCallCenterProject, openRingGroups;
    std::function<void()> openDocuments, openRemoteControl;
    // The photo row. Unset: the picture taker, whose accepted picture goes to updateChatPhoto.
    std::function<void()> showPhotoPicker;
    // Makes the avatar shown at the top of the screen (with its own photo
    // menu and upload progress); unset: a plain picture.
    std::function<std::shared_ptr<BTRImageView>(plat::Rect frame)> makeAvatarView;
    // Shows the signed-in user's head image in the avatar the links made, over
    // what that avatar draws itself; unset: the avatar's plain image.
    std::function<void(const plat::ImagePtr&)> showOwnPicture;
    // Sends a new own photo (the photo update of the media screens); unset: a log line.
    std::function<void(plat::ImagePtr)> updateChatPhoto;
    // Readies the own user's picture viewer each time the tab appears; unset: nothing.
    std::function<void()> prepareOwnPictures;
    // 0 the chat settings page, 1 the security page.
    std::function<void(int action)> showSettingsWindow;
    // Presents a screen, titled, as a sheet of the main window; returns what
    // closes that sheet again.
    std::function<std::function<void()>(std::shared_ptr<OVViewController>, const std::string& title)> presentSheet;
    // The own user's names; unset: the chat model's signed-in user (UsersManager).
    std::function<AccountNames()> ownNames;
    std::function<void(const AccountNames&)> updateOwnNames;
    // Picks files for the upload; the chosen paths (none on cancel).
    std::function<void(std::function<void(std::vector<std::string>)>)> chooseFiles;

    // The links whose absence leaves a row doing nothing (not those with a default).
    UnsetLinks missing() const;
};

}  // namespace lumoro
