#include "calls/CallScreenLinks.h"

namespace lumoro {

CallScreenLinks::CallScreenLinks(std::shared_ptr<CallScreenShell> shell, std::shared_ptr<CallScreenDirectory> directory,
                                 std::shared_ptr<CallWindowOpener> windows,
                                 std::shared_ptr<RemoteControlScreens> remoteControl)
    : shell(std::move(shell)),
      directory(std::move(directory)),
      windows(std::move(windows)),
      remoteControl(std::move(remoteControl)) {}

CallScreenLinks CallScreenLinks::unlinked() { return {nullptr, nullptr, nullptr, nullptr}; }

UnsetLinks CallScreenLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "CallScreenLinks.shell", shell);
    noteUnset(unset, "CallScreenLinks.directory", directory);
    noteUnset(unset, "CallScreenLinks.windows", windows);
    noteUnset(unset, "CallScreenLinks.remoteControl", remoteControl);
    return unset;
}

}  // namespace lumoro
