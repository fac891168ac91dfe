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

namespace lumoro {

class OVViewController;

struct AccountNames {
    std::string firstName;
    std::string lastName;
};

struct AccountTabLinks {
    std::function<void()> openCallQueue, openAutoCallPhone, openCallCenterProject, openRingGroups;
    std::function<void()> openDocuments, openRemoteControl, showPhotoPicker;
    // 0 the chat settings page, 1 the security page.
    std::function<void(int action)> showSettingsWindow;
    // Presents a screen as a sheet of the tab's window.
    std::function<void(std::shared_ptr<OVViewController>)> presentSheet;
    // The chat model's own user; unset: names kept by the tab's links only.
    std::function<AccountNames()> ownNames;
    std::function<void(const AccountNames&)> updateOwnNames;
    // Picks files for the upload; the chosen paths (none on cancel).
    std::function<void(std::function<void(std::vector<std::string>)>)> chooseFiles;
};

}  // namespace lumoro
