#include "calls/CallScreenLinks.h"

namespace lumoro {

UnsetLinks CallScreenLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "CallScreenLinks.shell", shell);
    noteUnset(unset, "CallScreenLinks.directory", directory);
    noteUnset(unset, "CallScreenLinks.windows", windows);
    noteUnset(unset, "CallScreenLinks.remoteControl", remoteControl);
    return unset;
}

}  // namespace lumoro
