/*
 * Bundles the outside services that the conference code calls. Any of them may be null, so users
 * test a link before calling it, and missing collects the unset ones under their names.
 */
#include "conference/links/ConferenceLinks.h"

namespace lumoro {

ConferenceLinks::ConferenceLinks(std::shared_ptr<ConferenceShell> shell, std::shared_ptr<ConferenceTelephony> telephony,
                                 std::shared_ptr<MeetingCallScreens> callScreens,
                                 std::shared_ptr<ConferenceDirectory> directory)
    : shell(std::move(shell)),
      telephony(std::move(telephony)),
      callScreens(std::move(callScreens)),
      directory(std::move(directory)) {}

// With every link null, callers take their fallback paths, such as logging the unset link.
ConferenceLinks ConferenceLinks::unlinked() { return {nullptr, nullptr, nullptr, nullptr}; }

UnsetLinks ConferenceLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "ConferenceLinks.shell", shell);
    noteUnset(unset, "ConferenceLinks.telephony", telephony);
    noteUnset(unset, "ConferenceLinks.callScreens", callScreens);
    noteUnset(unset, "ConferenceLinks.directory", directory);
    return unset;
}

}  // namespace lumoro
