/*
 * Shows a conversation's name over a status line in the window's header. setDialog picks both
 * texts by the kind of conversation and setUser takes the name from a directory record; both end
 * in show, which writes the fields and lays them out. A group's name arrives later through
 * groupInfo_ and is used only if the same conversation is still set. initialize creates the
 * fields, so it has to run before either setter.
 */
#include "chat/ui/conversation/MessageTableNavigationTitleView.h"

#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "conference/lumConference.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

namespace {
constexpr const char* kSeenLastWeek = "seen last week";
// In a conversation of wType 1, an id of exactly this many characters is taken as a group's, and
// any other length as a person's.
constexpr size_t kGroupIdLength = 32;

// A centred line of the title in that font size and colour.
void styleLine(OVTextField& field, double points, plat::Color color) {
    field.setFont(plat::Font::named("HelveticaNeue", points));
    field.setTextColor(color);
    field.setAlignment(plat::TextAlignment::Center);
    field.setAutoresizingMask(plat::Autoresizing::WidthSizable);
    field.setBezeled(false);
    field.setFrame({{0, 3}, {0, 0}});
}

constexpr const char* kUnnamedGroupTitle = "群聊";

}  // namespace

MessageTableNavigationTitleView::MessageTableNavigationTitleView(plat::Rect frame) : OVView(frame) {}

MessageTableNavigationTitleView::~MessageTableNavigationTitleView() {
    // The delegate is a plain pointer to this view, so it is cleared in case the field outlasts
    // it. The field is null if initialize never ran.
    if (statusTextField_) statusTextField_->setStatusDelegate(nullptr);
}

void MessageTableNavigationTitleView::initialize() {
    setAutoresizingMask(plat::Autoresizing::WidthSizable);
    container_ = OVView::make<OVView>(bounds());
    container_->setWantsLayer(true);
    nameTextField_ = OVTextField::defaultTextField();
    styleLine(*nameTextField_, 14, plat::Color::rgb255(34, 34, 34));
    statusTextField_ = OVStatusTextField::make();
    styleLine(*statusTextField_, 12, plat::Color::rgb255(150, 150, 150));
    statusTextField_->setSelector(OVStatusTextField::Selector::statusForMessagesHeaderView);
    statusTextField_->setStatusDelegate(this);
    container_->addSubview(nameTextField_);
    container_->addSubview(statusTextField_);
    addSubview(container_);
}

void MessageTableNavigationTitleView::setDialog(const std::shared_ptr<TL_conversation>& dialog) {
    // Stored before the null test, so clearing the conversation also makes a pending group name
    // stale, while the texts on screen stay as they were.
    dialog_ = dialog;
    if (!dialog) return;
    auto user = lumUserOf(*dialog);
    // A conversation with a number no directory user has names that number.
    const std::string userId = user ? user->lumUserId() : dialog->mRemoteUUID;
    // A user known only by number shows it as the name too.
    const std::string userName = user && !user->getName().empty() ? user->getName() : userId;
    const auto& conference = dialog->conference;
    const std::string confName = conference ? conference->confName.value_or("") : std::string();
    // Types 3 and 2 show the conference's name, empty without a conference, over a fixed tag. Type
    // 1 is a person or a group, told apart by id length, and type 0 takes its name from the chat
    // schema.
    switch (dialog->wType) {
    case 3:
        show(confName, LocalizedStringTable::lookup("[Group Chat]"));
        break;
    case 2:
        show(confName, LocalizedStringTable::lookup("[Conference]"));
        break;
    case 1:
        if (dialog->mLocalUUID.size() == kGroupIdLength || dialog->mRemoteUUID.size() == kGroupIdLength) {
            // Either side may carry the group's id; when both have the length, the local one is
            // asked about.
            askGroupName(dialog->mLocalUUID.size() == kGroupIdLength ? dialog->mLocalUUID : dialog->mRemoteUUID);
            break;
        }
        show(userName, userId);
        break;
    case 0:
        show(schemaName(*dialog), kSeenLastWeek);
        break;
    default:
        show(userName, userId);
        break;
    }
}

// Until the group's record names it (and when it names nothing) the title
// reads as the conversation list's row does, rather than keeping the name
// of the conversation shown before.
void MessageTableNavigationTitleView::askGroupName(const std::string& groupId) {
    show(kUnnamedGroupTitle, "");
    if (!groupInfo_) {
        LUM_LOG_INFO("no group look-up: the title reads as an unnamed group's");
        return;
    }
    // Both are held weakly, so a slow look-up keeps neither the view nor the conversation alive.
    std::weak_ptr<MessageTableNavigationTitleView> weak =
        std::static_pointer_cast<MessageTableNavigationTitleView>(shared_from_this());
    std::weak_ptr<TL_conversation> asked = dialog_;
    groupInfo_(groupId, [weak, asked](bool ok, const plat::Value& answer) {
        // The fields are touched on the main queue whatever thread the answer comes on, and the
        // checks run there too, against the conversation shown at that moment.
        plat::runOnMainQueue([weak, asked, ok, group = answer] {
            auto self = weak.lock();
            auto dialog = asked.lock();
            // Compared by object, not by id: after going from A to B and back to the same A
            // object, A's answer is still used, while an answer that comes during B is dropped.
            if (!self || !dialog || self->dialog_ != dialog) {
                LUM_LOG_INFO("a group name came for a conversation no longer shown; dropped");
                return;
            }
            // The order matters: the name is read only once the answer is known to be an object
            // holding that key, and get runs only on a string.
            if (!ok || !group.is_object() || !group.contains("name") || !group.at("name").is_string()) {
                LUM_LOG_INFO("the group's record has no name: the title reads as an unnamed group's");
                return;
            }
            self->show(group.at("name").get<std::string>(), "");
        });
    });
}

// Finds the name for a wType 0 conversation by its dialog type. The result is empty, and the title
// blank, when the peer is of another class or the user, secret chat or group is not found.
std::string MessageTableNavigationTitleView::schemaName(const TL_conversation& dialog) {
    switch (type(dialog)) {
    case dialog_type::kUser:
        if (auto peer = std::dynamic_pointer_cast<TL_peerUser>(dialog.peer))
            if (auto user = UsersManager::sharedManager().find(peer->user_id)) return titleName(user);
        return {};
    case dialog_type::kSecret:
        if (auto secret = encryptedChat(dialog)) return title(*secret);
        return {};
    default:
        if (auto group = chat(dialog)) return group->title;
        return {};
    }
}

void MessageTableNavigationTitleView::setUser(const std::shared_ptr<const DirectoryUserRecord>& user) {
    user_ = user;
    show(user ? user->getName() : std::string(), kSeenLastWeek);
}

void MessageTableNavigationTitleView::show(const std::string& name, const std::string& status) {
    // Compared before the field is overwritten, so that showing the same name again, as a status
    // change does, logs nothing.
    if (name != nameTextField_->stringValue()) LUM_LOG_INFO("the conversation header names \"%s\"", name.c_str());
    nameTextField_->setStringValue(name);
    statusTextField_->setStringValue(status);
    // New texts can have new heights, and the name's position depends on its height, so both lines
    // are placed again.
    buildForSize(bounds().size);
}

// Comes from the status field when its text changes by itself, without passing through show, so
// the layout has to be redone here.
void MessageTableNavigationTitleView::OVStatusTextFieldDidChanged(OVStatusTextField& field) {
    field.sizeToFit();
    if (container_) buildForSize(bounds().size);
}

void MessageTableNavigationTitleView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    // A frame can be set before initialize has made the container; there is nothing to lay out
    // until then.
    if (container_) buildForSize(frame.size);
}

// sizeToFit is called for the height alone; the width is then replaced by the full width less 10
// on each side, which keeps the text centred in the view. In a 300 by 48 view a name 17 high goes
// to x 10, y 27 with width 280, and the status to x 10, y 9.
void MessageTableNavigationTitleView::buildForSize(plat::Size size) {
    container_->setFrame({{0, 0}, size});
    nameTextField_->sizeToFit();
    const double nameHeight = nameTextField_->frame().height();
    nameTextField_->setFrame({{10, size.height - nameHeight - 4}, {size.width - 20, nameHeight}});
    statusTextField_->sizeToFit();
    statusTextField_->setFrame({{10, 9}, {size.width - 20, statusTextField_->frame().height()}});
}

void MessageTableNavigationTitleView::mouseDown(const plat::Event& e) {
    OVView::mouseDown(e);
    if (tapBlock_) tapBlock_();
}

}  // namespace lumoro
