/*
 * Builds the set of callbacks through which a chat's info panel reaches the rest of the
 * application. Most of them look up the pane or screen they need when called, so the links can be
 * made before those exist and hold no pointer to them. When the target is missing, the action is
 * skipped.
 */
#include "app/InfoPanelLinks.h"

#include "app/ComposePaneScreen.h"
#include "app/LeftViewController.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/ui/compose/ComposeAddMembersAction.h"
#include "chat/ui/conversation/ConversationLinks.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/store/HistoryFilters.h"
#include "platform/core/Log.h"
#include "schema/Schema.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/text/OVInAppLinks.h"

namespace lumoro {

namespace {
// Null when there is no right pane or it is of another class; callers test for it.
RightViewController* infoRightPane() { return dynamic_cast<RightViewController*>(Sorvanta::rightViewController()); }
}  // namespace

ChatInfoLinks paneInfoLinks(std::function<void(const std::shared_ptr<OVView>&)> takeRightView) {
    ChatInfoLinks links;
    links.showUserInfoPage = [](const std::shared_ptr<SVUser>& user) {
        // Both the pane and the user must be there. The page gets a plain reference with the id,
        // number and full name, not the user object.
        if (auto* right = infoRightPane(); right && user)
            right->showUserInfoPage(ChatUserRef{user->n_id, user->phone, fullName(user)});
    };
    links.navigationGoBack = [] {
        if (auto* right = infoRightPane()) right->navigationGoBack();
    };
    links.addMembers = [](const std::vector<int32_t>& members, const std::shared_ptr<TLObject>& object) {
        auto* right = infoRightPane();
        // The composer is given unlinked conversation links. The action may come back null, and
        // then no pane is opened.
        auto action = composeAddMembersAction(composePaneLinks(ConversationLinks::unlinked()), members, object);
        if (right && action) right->showComposeWithAction(action);
    };
    links.showPhotos = [](const std::shared_ptr<TL_conversation>& dialog) {
        if (auto* right = infoRightPane(); right && dialog)
            right->showByDialog(dialog, 0, PhotoHistoryFilter::filterClass().name(), std::any());
    };
    links.deleteDialog = [](const std::shared_ptr<TL_conversation>& dialog) {
        // Deleting goes through the conversation screen; without one the conversation stays and
        // only a log line is written.
        if (auto screen = MessagesViewController::paneScreen()) screen->deleteDialog(dialog);
        else LUM_LOG_INFO("no conversation screen to delete the conversation");
    };
    links.isLeftPopoverShown = [] {
        auto* left = dynamic_cast<LeftViewController*>(Sorvanta::leftViewController());
        // A missing pane or a popover not yet made counts as not shown.
        return left && left->newConversationPopover() && left->newConversationPopover()->isShown();
    };
    links.openLink = [](const std::string& link) {
        // Links are ignored until a handler is installed.
        if (const auto& handler = OVInAppLinks::installed()) handler->parseUrlAndDo(link);
    };
    // Group chats live in the chat model only: the member leaves its list there and in the store.
    links.removeMember = [](const std::shared_ptr<SVChat>& chat, int32_t userId, ChatInfoLinks::Done done) {
        // Needs a chat, which is not tested here. The completion goes to the manager, which
        // decides when to call it.
        FullChatManager::sharedManager().removeParticipant(chat->n_id, userId, std::move(done));
    };
    // The one link supplied by the caller, so whoever hosts the panel receives its new right bar
    // view.
    links.rightViewChanged = std::move(takeRightView);
    return links;
}

}  // namespace lumoro
