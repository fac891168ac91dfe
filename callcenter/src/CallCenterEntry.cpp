/*
 * Opens the call-center windows for a context and closes them together. The queue list and the
 * auto-call window come up as sheets, the projects and ring groups as modal windows. Each opener
 * hands the new screen to the context's presenter, which holds it until it closes, and also
 * returns it.
 */
#include "callcenter/CallCenterEntry.h"

#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/autoCallPhone.h"
#include "callcenter/callCenterProject.h"
#include "callcenter/callqueueIB.h"
#include "callcenter/ringGroups.h"

namespace lumoro {

namespace {

template <class Screen>
std::shared_ptr<Screen> openAsSheet(const CallCenterContext& context) {
    auto screen = OVViewController::make<Screen>(context);
    // With no screen to sit over, the presenter attaches the sheet to the main window.
    context.windows().presentSheet(screen, nullptr);
    return screen;
}

template <class Screen>
std::shared_ptr<Screen> openAsModal(const CallCenterContext& context) {
    auto screen = OVViewController::make<Screen>(context);
    context.windows().presentModal(screen);
    return screen;
}

}  // namespace

std::shared_ptr<callqueueIB> openCallQueueList(const CallCenterContext& context) {
    return openAsSheet<callqueueIB>(context);
}

std::shared_ptr<callCenterProject> openCallCenterProjects(const CallCenterContext& context) {
    return openAsModal<callCenterProject>(context);
}

std::shared_ptr<autoCallPhone> openAutoCallPhone(const CallCenterContext& context) {
    return openAsSheet<autoCallPhone>(context);
}

std::shared_ptr<ringGroups> openRingGroups(const CallCenterContext& context) {
    return openAsModal<ringGroups>(context);
}

void closeCallCenterWindows() {
    auto alerts = callcenter::shownAlerts();
    // Alerts go before the windows, newest first, by their last button: "Conference.Cancel" for a
    // confirmation, so nothing gets confirmed by closing.
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
        if (!(*it)->buttonTitles().empty()) (*it)->pressButton((*it)->buttonTitles().size() - 1);
    CallCenterPresenter::standard().closeAll();
}

}  // namespace lumoro
