/*
 * Hands the choice of files to the platform's open panel, for the window that is key at the time
 * of the call; the panel reports straight to the caller's callback.
 */
#include "app/OpenPanelFileUtilsHost.h"

#include "platform/core/Log.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"

namespace lumoro {

void OpenPanelFileUtilsHost::runOpenPanel(const std::vector<std::string>& allowedExtensions,
                                          std::function<void(std::vector<std::filesystem::path>)> chosen) {
    LUM_LOG_INFO("open panel shown");
    plat::OpenPanel::choose(plat::Window::keyWindow(), allowedExtensions, std::move(chosen));
}

}  // namespace lumoro
