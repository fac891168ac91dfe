#pragma once
// The neighbours of the compose flows' screens and behaviours: the right
// pane's showing operations, the REST and telephony services, the own
// number, the directory the picker lists, and the alert a failed flow
// shows. Any may be unset: a flow that needs an absent one logs and stops.

#include <functional>
#include <memory>
#include <string>

#include "directory/picker/SelectUsersTableView.h"
#include "directory/ui/AddContactViewController.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class ComposeAction;
class TL_conversation;
class lumDirectoryUser;
class lumRestfulAPI;
class phoneCallCenter;

struct ComposeLinks {
    // The right pane: the group-creation screen with this action; one screen back.
    std::function<void(const std::shared_ptr<ComposeAction>& action)> showComposeCreateChat;
    std::function<void()> goBack;
    // The right pane: the member picker with this action.
    std::function<void(const std::shared_ptr<ComposeAction>& action)> showComposePicker;
    // Opens a service conversation record in the conversation screen.
    std::function<void(const std::shared_ptr<TL_conversation>& conversation)> openConversation;
    // Opens the one-to-one conversation with a directory user (the pick of
    // the new-conversation popover's plain list).
    std::function<void(const std::shared_ptr<lumDirectoryUser>& user)> openUserConversation;
    // A failure the user must see (none: logged only).
    std::function<void(const std::string& title, const std::string& text)> alert;
    lumRestfulAPI* api = nullptr;        // none: the shared client
    phoneCallCenter* telephony = nullptr;
    // The user default "myPhone" (none: the standard defaults').
    std::function<std::string()> ownNumber;
    // Where the member picker finds the directory and the signed-in id
    // (none: the picker's own defaults).
    SelectUsersTableView::DirectorySource directory;
    SelectUsersTableView::OwnIdSource ownId;
    // The add-contact form's import (none: the contacts manager's).
    AddContactImporter importContact;

    UnsetLinks missing() const;
};

}  // namespace lumoro
