#include "conference/links/ConferenceEntryPoints.h"

#include "conference/compose/ComposeActionConferenceBehavior.h"
#include "conference/meeting/ShowMeetingKeyViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "uikit/menus/OVPopover.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

std::shared_ptr<OVPopover> showMeetingKey(const ConferenceLinks& links) {
    auto controller = OVViewController::make<ShowMeetingKeyViewController>(
        plat::Rect(0, 0, ShowMeetingKeyViewController::kWidth, ShowMeetingKeyViewController::kHeight), links);
    // Before the popover loads the screen, so a fresh panel keeps the stored key.
    controller->clear();
    auto popover = OVPopover::make(controller);
    plat::View* anchor = links.shell ? links.shell->rightPaneView() : nullptr;
    if (!anchor) {
        LUM_LOG_ERROR("no right pane to show the meeting-key panel against");
        return popover;
    }
    popover->showRelativeToView(*anchor);
    return popover;
}

std::shared_ptr<ComposeAction> newConference(const ConferenceLinks& links) {
    auto action = ComposeAction::make<ComposeActionConferenceBehavior>(links);
    if (links.shell) links.shell->showComposeWithAction(action);
    else logUnsetLink("ConferenceLinks.shell", "the member picker");
    return action;
}

void addMeetingKeyItem(ConferenceToolbar& toolbar, const ConferenceLinks& links) {
    auto shown = std::make_shared<std::shared_ptr<OVPopover>>();
    toolbar.addItem("showMeetingKey", LocalizedStringTable::lookup("Meeting"), "icon_conference_video_nor",
                    [links, shown] {
                        if (*shown) (*shown)->close();
                        *shown = showMeetingKey(links);
                    });
}

void addNewConferenceItem(ConferenceComposeMenu& menu, const ConferenceLinks& links) {
    menu.addItem(LocalizedStringTable::lookup("New Conference"), "ComposeMenuNewConference",
                 [links] { newConference(links); });
}

}  // namespace lumoro
