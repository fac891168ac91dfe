// The action button's menu beyond the calls: a schema group chat's leave
// or return, media filters and deletion; a service group's leave and edit;
// a conference's leave. The menu is built anew at each click from the
// conversation on screen.

#include "chat/engine/ChatCategory.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/FullChatManager.h"
#include "chat/store/HistoryFilters.h"
#include "chat/ui/conversation/HeaderMediaIcon.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "conference/compose/ComposeAction.h"
#include "conference/compose/ComposeActionAddConferenceMembersBehavior.h"
#include "conference/links/ConferenceShell.h"
#include "conference/lumConference.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Menu.h"
#include "schema/local/TL_conversation.h"
#include "service/lumRestfulAPI.h"
#include "uikit/menus/MenuAdditions.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

// Conversation kinds the menu tells apart, in the order they are tested.
enum class MenuKind { SchemaGroup, OneToOneService, ServiceGroup, Conference, Other };

// The schema group test comes first, so a chat known to FullChatManager is a SchemaGroup whatever
// its wType is. A dialog without a peer, or a chat the manager does not know, is judged by wType
// alone.
MenuKind menuKindOf(const TL_conversation& dialog) {
    if (type(dialog) == dialog_type::kChat && dialog.peer &&
        FullChatManager::sharedManager().find(dialog.peer->chat_id))
        return MenuKind::SchemaGroup;
    switch (dialog.wType) {
        case 1: return MenuKind::OneToOneService;
        case 3: return MenuKind::ServiceGroup;
        case 2: return MenuKind::Conference;
        default: return MenuKind::Other;
    }
}

// "conf_id" as a number or as the digits of a text; anything else is 0.
int64_t confIdOf(const plat::Value& conference) {
    const plat::Value id = conference.value("conf_id", plat::Value());
    if (id.is_number_integer()) return id.get<int64_t>();
    if (id.is_number()) return int64_t(id.get<double>());
    if (!id.is_string()) return 0;
    const std::string digits = id.get<std::string>();
    // At most 18 digits are taken: such a number fits int64_t, whose largest value has 19, so
    // stoll cannot overflow. "0042" gives 42, while "-5", "12a" and an empty text give 0.
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(digits);
}

// Used for log lines: a text comes back as it is, another value in its JSON form. With a missing
// key or a reply that is no object, a default plat::Value is written instead.
std::string textOr(const plat::Value& reply, const char* key) {
    const plat::Value value = reply.is_object() ? reply.value(key, plat::Value()) : plat::Value();
    return value.is_string() ? value.get<std::string>() : plat::writeJson(value);
}

}  // namespace

// Returns string keys, not translated texts; showActionMenu looks them up. Without a conversation,
// or for MenuKind::Other, the list is empty. The actions written here capture this and read
// dialog_ or mConference_ at the click, not when the menu is built.
std::vector<MessagesViewController::ActionItem> MessagesViewController::actionMenuItems() {
    if (!dialog_) return {};
    std::vector<ActionItem> items;
    switch (menuKindOf(*dialog_)) {
        case MenuKind::SchemaGroup: {
            // A chat record missing from the cache counts as an empty one.
            const auto group = chat(*dialog_);
            if (group && type(group) == 0)
                items.push_back({group->left ? "Conversation.Actions.ReturnToGroup" : "Conversation.Actions.LeaveGroup",
                                 [this] { leaveOrReturn(dialog_); }});
            // The true marks an entry that opens the filter submenu. It has no action behind it,
            // so showActionMenu must test mediaFilters before it makes a clickable item.
            items.push_back({"Conversation.ShowMedia", nullptr, true});
            items.push_back({"Conversation.DeleteAndExit", [this] { deleteDialog(dialog_); }});
            break;
        }
        case MenuKind::OneToOneService:
            for (auto& [key, action] : callMenuItems()) items.push_back({key, action});
            break;
        case MenuKind::ServiceGroup:
            items.push_back({"Group.LeaveGroup", [this] { leaveGroup(); }});
            items.push_back({"Group.EditGroup", [this] { editGroup(); }});
            break;
        case MenuKind::Conference:
            items.push_back({"Conference.LeaveConference", [this] { leaveConference(); }});
            break;
        case MenuKind::Other: break;
    }
    return items;
}

// Serves both the Shared Media title and the action menu. The items hold the screen weakly because
// the screen keeps these menus in filterPopup_ and actionMenu_; a strong pointer would make a
// cycle and keep the screen alive.
std::shared_ptr<plat::Menu> MessagesViewController::filterMenu() {
    auto menu = std::make_shared<plat::Menu>(std::string());
    const HistoryFilterClass* filters[] = {&PhotoHistoryFilter::filterClass(), &VideoHistoryFilter::filterClass(),
                                           &DocumentHistoryFilter::filterClass(), &AudioHistoryFilter::filterClass()};
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    for (const HistoryFilterClass* filter : filters)
        menu->addItem(menuItemWithTitle(LocalizedStringTable::lookup(filter->titleKey()), [weak, filter](std::any) {
            if (auto self = weak.lock()) self->setHistoryFilter(*filter, false);
        }));
    return menu;
}

// The arrow is an attachment hung on U+FFFC, the object replacement character, which holds its
// place in the text. Colour and font repeat those buildNavigationViews gives the button, so a
// change belongs in both places.
plat::AttributedString MessagesViewController::stringForSharedMedia(const std::string& text) {
    plat::TextStyle style;
    style.foregroundColor = plat::Color::rgb255(29, 128, 204);
    style.font = plat::Font::named("HelveticaNeue", 14);
    style.alignment = int(plat::TextAlignment::Center);
    plat::AttributedString title(text, style);
    plat::TextStyle arrow;
    arrow.attachment = headerMediaIcon();
    arrow.alignment = int(plat::TextAlignment::Center);
    title.appendText(u"\uFFFC", arrow);
    return title;
}

void MessagesViewController::showActionMenu() {
    const auto items = actionMenuItems();
    actionMenu_ = std::make_shared<plat::Menu>(LocalizedStringTable::lookup("Settings"));
    for (const auto& item : items) {
        if (item.mediaFilters) {
            auto media = plat::MenuItem::make(LocalizedStringTable::lookup(item.titleKey));
            media->setSubmenu(filterMenu());
            actionMenu_->addItem(media);
            continue;
        }
        // The action is copied into the handler, since items is a local list that ends with this
        // call while actionMenu_ lives on.
        actionMenu_->addItem(menuItemWithTitle(LocalizedStringTable::lookup(item.titleKey),
                                               [action = item.action](std::any) { action(); }));
    }
    if (items.empty()) LUM_LOG_INFO("the conversation on screen has no actions");
    popUpForView(*actionMenu_, *rightButton_);
    LUM_LOG_INFO("the conversation's action menu is open");
}

// An unset link and an empty answer both fall back to ownId().
std::string MessagesViewController::ownDirectoryId() const {
    std::string own = links_.ownDirectoryId ? links_.ownDirectoryId() : std::string();
    return own.empty() ? ownId() : own;
}

lumRestfulAPI& MessagesViewController::api() const {
    return links_.api ? *links_.api : lumRestfulAPI::shareRestfulAPI();
}

// Sends two separate requests: one takes the user out of the group, the other out of its PBX room
// if it has one. Neither callback uses the screen; the first captures a copy of the group id for
// its log line.
void MessagesViewController::leaveGroup() {
    if (!mConference_) {
        LUM_LOG_WARN("leaving a group: the conversation holds no group record");
        return;
    }
    const std::string own = ownDirectoryId();
    const std::string group = mConference_->groupUuid.value_or("");
    api().webDeleteConferenceMember(group, mConference_->hostAccess.value_or(""), own,
                                    [group](const plat::Value&, const std::optional<RestError>& error) {
                                        if (error) LUM_LOG_WARN("leaving group %s: %s", group.c_str(),
                                                                error->message.c_str());
                                    });
    // A group without a PBX room (made by the chat service) has no attendee to drop.
    const std::string room = mConference_->serverConfName.value_or("");
    if (room.empty()) LUM_LOG_INFO("group %s has no PBX room to leave", group.c_str());
    else api().deleteConferenceAttendee(room, own, [](const plat::Value&, const std::optional<RestError>&) {});
    LUM_LOG_INFO("left group %s", group.c_str());
}

// Asks the server for the current group record before the member picker opens. The ids and the
// password come from the dialog's own record, not from mConference_.
void MessagesViewController::editGroup() {
    const auto record = dialog_ ? dialog_->conference : nullptr;
    if (!record) {
        LUM_LOG_WARN("editing a group: the conversation holds no group record");
        return;
    }
    showModalProgress();
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    api().webGetConferenceInfo(
        record->groupUuid.value_or(""), record->password.value_or(""), record->lumUserID.value_or(""),
        [weak](const plat::Value& reply, const std::optional<RestError>& error) {
            // The reply is passed to the main queue before the screen is used, with reply and
            // error copied because the references may not outlive the callback. The weak pointer
            // is locked there, so a screen released in the meantime is left alone.
            plat::runOnMainQueue([weak, reply, error] {
                auto self = weak.lock();
                if (!self) return;
                if (error) LUM_LOG_WARN("Call webGetConferenceInfo error, %s ", error->message.c_str());
                else if (!reply.is_object() || reply.value("status", plat::Value()) != plat::Value("ok"))
                    LUM_LOG_WARN("Call webGetConferenceInfo server error, %s ", textOr(reply, "message").c_str());
                else self->openEditedGroup(reply);
                // Reached after an error, after a refused reply and after openEditedGroup with its
                // early returns, so the progress display does not stay up.
                self->hideModalProgress();
            });
        });
}

void MessagesViewController::openEditedGroup(const plat::Value& reply) {
    plat::Value conference = reply.value("conference", plat::Value());
    if (!conference.is_object()) {
        LUM_LOG_WARN("Call webGetConferenceInfo server error, %s ", "the reply holds no conference");
        return;
    }
    const std::string owner = dialog_ && dialog_->conference ? dialog_->conference->lumUserID.value_or("") : "";
    // When conf_id yields 0 the reply is not decoded and the earlier mConference_ stays in use, so
    // the picker works from that record. Otherwise lumoro_id is filled in from the dialog's record
    // before decoding.
    if (confIdOf(conference) != 0) {
        conference["lumoro_id"] = owner;
        mConference_ = lumConference::decodeConfAndMembersFromDictionary(conference);
    }
    if (!mConference_) return;
    // Members without an id go in as empty texts, so ids.size() is the full member count. At
    // kMemberLimit or above the picker stays closed: were the limit 10, a group of 9 would open it
    // and one of 10 would not.
    std::vector<std::string> ids;
    if (const auto& members = mConference_->getConfMembers())
        for (const auto& member : *members) ids.push_back(member->lumUserId.value_or(""));
    LUM_LOG_INFO("the group has %zu members", ids.size());
    if (ids.size() >= ComposeActionAddConferenceMembersBehavior::kMemberLimit) return;
    auto action = ComposeAction::make<ComposeActionAddConferenceMembersBehavior>(links_.conference, mConference_, ids);
    if (links_.conference.shell) links_.conference.shell->showComposeWithAction(action);
    else logUnsetLink("ConversationLinks.conference.shell", "the member picker");
}

// Sends no request itself; it posts CONFERENCE_DELETE with the record and leaves the rest to the
// observers.
void MessagesViewController::leaveConference() {
    auto info = std::make_shared<UserInfo>();
    info->set("conference", mConference_);
    Notification::performData(CONFERENCE_DELETE, info);
}

}  // namespace lumoro
