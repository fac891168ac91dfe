#include "conference/links/ConferenceLinks.h"

namespace lumoro {

UnsetLinks ConferenceLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "ConferenceLinks.shell", shell);
    noteUnset(unset, "ConferenceLinks.telephony", telephony);
    noteUnset(unset, "ConferenceLinks.callScreens", callScreens);
    noteUnset(unset, "ConferenceLinks.directory", directory);
    return unset;
}

}  // namespace lumoro
