#pragma once
// Where the application reaches the conference feature: the main window's
// toolbar item that opens the meeting-key popover ("showMeetingKey:") and the
// left column's compose-menu item "New Conference". The shell hands in its
// toolbar and menu through the two narrow interfaces below.

#include <functional>
#include <memory>
#include <string>

#include "conference/links/ConferenceLinks.h"

namespace lumoro {

class ComposeAction;
class OVPopover;

class ConferenceToolbar {
public:
    virtual ~ConferenceToolbar() = default;
    virtual void addItem(const std::string& identifier, const std::string& label, const std::string& imageName,
                         std::function<void()> action) = 0;
};

class ConferenceComposeMenu {
public:
    virtual ~ConferenceComposeMenu() = default;
    virtual void addItem(const std::string& title, const std::string& imageName, std::function<void()> action) = 0;
};

// Makes the meeting-key screen (320 x 100) in a popover that can become key,
// empties it and shows it against the right pane. The caller owns the popover.
std::shared_ptr<OVPopover> showMeetingKey(const ConferenceLinks& links);

// A compose action with the conference behaviour, handed to the member picker.
std::shared_ptr<ComposeAction> newConference(const ConferenceLinks& links);

// The toolbar item "showMeetingKey"; it keeps the popover it last showed.
void addMeetingKeyItem(ConferenceToolbar& toolbar, const ConferenceLinks& links);
// The compose-menu item "New Conference" (image "ComposeMenuNewConference").
void addNewConferenceItem(ConferenceComposeMenu& menu, const ConferenceLinks& links);

}  // namespace lumoro
