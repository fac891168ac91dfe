#include "app/ShellFileUtilsHost.h"

#include "platform/core/Log.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

void ShellFileUtilsHost::alert(const std::string& title, const std::string& text) {
    LUM_LOG_WARN("alert: %s", title.c_str());
    BlockAlert::alertWithMessageText(title, text, [](long) {})->show();
}

}  // namespace lumoro
