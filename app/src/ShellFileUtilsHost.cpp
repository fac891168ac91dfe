#include "app/ShellFileUtilsHost.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

void ShellFileUtilsHost::alert(const std::string& title, const std::string& text) {
    LUM_LOG_WARN("alert: %s", title.c_str());
    BlockAlert::alertWithMessageText(title, text, [](long) {})->show();
}

void ShellFileUtilsHost::runOpenPanel(const std::vector<std::string>& allowedExtensions,
                                      std::function<void(std::vector<std::filesystem::path>)> chosen) {
    auto panel = std::make_shared<plat::OpenPanel>();
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes(allowedExtensions);
    // The answer holds the panel; it lets go on the main queue, after the
    // panel has finished answering.
    panel->beginSheetModalForWindow(plat::Window::keyWindow(), [panel, chosen](std::vector<std::filesystem::path> paths) {
        plat::dispatchMain([panel] {});
        if (!paths.empty() && chosen) chosen(std::move(paths));
    });
}

UnsetLinks ShellFileUtilsHost::missing() const {
    return {"FileUtilsHost.documentsFolder",      "FileUtilsHost.soundNotification", "FileUtilsHost.checkMaskedSetting",
            "FileUtilsHost.showModalProgress",    "FileUtilsHost.openURL",           "FileUtilsHost.confirm",
            "FileUtilsHost.runChooseFolderPanel", "FileUtilsHost.closeMediaViewer",  "FileUtilsHost.playSound"};
}

}  // namespace lumoro
