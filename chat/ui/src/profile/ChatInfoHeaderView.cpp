/*
 * Lays out and fills the header of a group chat's info page, with its picture, title, creator
 * line, action rows and notification switch. initialize builds the subviews, reload fills them
 * from the controller's chat and the full chat record, and setType switches between showing and
 * editing the title. Adding members, shared media and the creator's profile go out through the
 * controller's link callbacks, which may be unset. Muting and the chat picture are handled from
 * here directly.
 */
#include "chat/ui/profile/ChatInfoHeaderView.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatInAppLinks.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/profile/ChatInfoNotificationView.h"
#include "chat/ui/profile/InfoPlaceholderText.h"
#include "directory/ui/UserInfoShortButtonView.h"
#include "foundation/LocalizedStringTable.h"
#include "media/images/AvatarRecordOf.h"
#include "media/images/ChatAvatarImageView.h"
#include "media/viewer/OVMediaUserPictureController.h"
#include "media/viewer/OVPreviewChatPicture.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "chat/ui/conversation/OVSharedMediaButton.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/text/OVMutableAttributedString.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

constexpr double kAvatarSide = 130;

std::shared_ptr<UserInfoShortButtonView> headerRow(const char* key, std::function<void()> tap, plat::Rect frame) {
    auto row = UserInfoShortButtonView::buttonWithText(LocalizedStringTable::lookup(key), std::move(tap));
    row->setFrame(frame);
    return row;
}

}  // namespace

void ChatInfoHeaderView::initialize() {
    OVRowView::initialize();
    // The y axis grows upwards, so views are placed from the top by subtracting from H. C is the
    // width shared by the creator line and the action rows: 314 for a header 600 wide.
    const double W = bounds().width(), H = bounds().height(), C = W - 286;
    avatar_ = ChatAvatarImageView::standartUserInfoAvatar();
    avatar_->setFrameOrigin({30, H - kAvatarSide - 30});
    avatar_->setSourceType(ChatAvatarImageView::GroupChat);
    // This handler and those below capture a bare this, so the subviews must not call them once
    // the header is gone.
    avatar_->setClickHandler([this] { showChatPicture(); });
    name_ = std::make_shared<OVTextField>(plat::Rect{178, H - 70, W - 208, 26});
    name_->setTextColor(plat::Color::rgb255(0x33, 0x33, 0x33));
    name_->setFont(plat::Font::named("Helvetica", 22));
    name_->setEditable(false);
    name_->setSelectable(true);
    name_->setBordered(false);
    name_->setBezeled(false);
    name_->setDrawsBackground(false);
    // The field's action saves through the controller, as enter() does.
    name_->setAction([this] { enter(); });
    nameLine_ = OVView::make(plat::Rect{170, H - 80, C, 1});
    nameLine_->setBackgroundColor(plat::Color::rgb255(0xE6, 0xE6, 0xE6));
    nameLine_->setHidden(true);
    createdBy_ = std::make_shared<OVHyperlinkTextField>(plat::Rect{178, H - 90, C, 16});
    createdBy_->setBordered(false);
    createdBy_->setBezeled(false);
    createdBy_->setDrawsBackground(false);
    createdBy_->setEditable(false);
    setPhoto_ = headerRow("Profile.SetGroupPhoto", [this] { avatar_->showUpdateChatPhotoBox(); }, {170, H - 146, C, 42});
    addMembers_ = headerRow("Group.AddMembers", [this] { addMembers(); }, {170, H - 188, C, 42});
    sharedMedia_ = OVSharedMediaButton::buttonWithText(LocalizedStringTable::lookup("Profile.SharedMedia"),
                                                       [this] { showSharedMedia(); });
    sharedMedia_->setFrame({170, H - 260, C, 42});
    notifications_ = OVView::make<ChatInfoNotificationView>(plat::Rect{30, H - 320, W - 60, 40});
    notifications_->switchControl()->setDidChangeHandler([this](bool on) { notificationSwitched(on); });
    for (const plat::ViewPtr& view : std::initializer_list<plat::ViewPtr>{
             avatar_, name_, nameLine_, createdBy_, setPhoto_, addMembers_, sharedMedia_, notifications_})
        addSubview(view);
    layoutName();
}

void ChatInfoHeaderView::layoutName() {
    // Only the height of this fit is used; the width is set again below from the header's own
    // width.
    name_->sizeToFit();
    const double H = bounds().height(), W = bounds().width();
    const double height = std::max(26.0, name_->frame().height());
    // The top edge stays at H - 44 while the field grows downwards. With H at 400, a height of 26
    // puts it at y 330 and a height of 52 at 304; both end at 356.
    name_->setFrame({178, H - 44 - height, std::max(10.0, W - 178 - 30), height});
}

std::shared_ptr<TL_conversation> ChatInfoHeaderView::chatDialog() const {
    auto chat = controller_ ? controller_->chat() : nullptr;
    // Null without a controller, a chat or a known dialog, so callers have to allow for each case.
    return chat ? DialogsManager::sharedManager().findByChatId(chat->n_id) : nullptr;
}

void ChatInfoHeaderView::reload() {
    auto chat = controller_ ? controller_->chat() : nullptr;
    fullChat_ = chat ? FullChatManager::sharedManager().find(chat->n_id) : nullptr;
    // Returning here leaves the earlier contents on screen, but fullChat_ is now null, so adding
    // members and showing the picture do nothing until a later reload finds the record.
    if (!fullChat_) {
        LUM_LOG_DEBUG("%s [Line %d] full chat is not loading", __func__, __LINE__);
        return;
    }
    OVMediaUserPictureController::controller().prepare(nullptr, nullptr);
    avatar_->setChat(avatarRecordOfChat(*chat));
    avatar_->rebuild();
    name_->setStringValue(chat->title);
    layoutName();
    // Without a participant list the id is 0. When no user is found for the id, the name after the
    // "created by" text is left empty.
    const int32_t adminId = fullChat_->participants ? fullChat_->participants->admin_id : 0;
    auto admin = UsersManager::sharedManager().find(adminId);
    OVMutableAttributedString line;
    line.appendString(LocalizedStringTable::lookup("Profile.CreatedBy"), infoPlaceholderColor());
    // The returned range covers just the name, so the link set below leaves the words before it
    // plain.
    const plat::TextRange nameRange = line.appendString(admin ? fullName(admin) : std::string(), infoPlaceholderColor());
    creatorLink_ = ChatInAppLinks::userProfile(adminId);
    line.setLink(creatorLink_, nameRange);
    // Set once both pieces are in, because the range runs over the whole line.
    line.setFont(plat::Font::named("Helvetica-Light", 13), {0, line.length()});
    createdBy_->setAttributedStringValue(line);
    createdBy_->sizeToFit();
    const plat::Rect nameFrame = name_->frame();
    createdBy_->setFrameOrigin({nameFrame.minX(), nameFrame.minY() - createdBy_->frame().height() - 3});
    auto dialog = chatDialog();
    // The switch means "notifications on", the reverse of muted. A chat without a dialog is shown
    // as on.
    notifications_->switchControl()->setOn(!(dialog && isMute(*dialog)), true);
    if (auto media = std::dynamic_pointer_cast<OVSharedMediaButton>(sharedMedia_)) media->setConversation(dialog);
}

void ChatInfoHeaderView::setType(int32_t type) {
    type_ = type;
    // Other values are stored in type_ but leave the views as they are.
    if (type != 0 && type != 1) return;
    const bool editing = type == 1;
    name_->setEditable(editing);
    // The creator line and the rule under the title take up the same strip, so editing swaps one
    // for the other. Leaving edit mode brings the creator back only if showsCreator_ allows it.
    createdBy_->setHidden(editing || !showsCreator_);
    nameLine_->setHidden(!editing);
    if (editing) {
        if (plat::Window* window = name_->window()) window->makeFirstResponder(name_.get());
    } else if (plat::Window* window = name_->window(); window && window->firstResponder() == name_.get()) {
        // Focus is given up only when the title field holds it, so another field being typed in
        // keeps its focus.
        window->makeFirstResponder(nullptr);
    }
}

std::string ChatInfoHeaderView::title() const { return name_->stringValue(); }

void ChatInfoHeaderView::enter() {
    if (controller_) controller_->save();
}

void ChatInfoHeaderView::addMembers() {
    if (!controller_ || !fullChat_ || !fullChat_->participants) return;
    auto chat = controller_->chat();
    std::vector<int32_t> ids;
    // Entries of another type are skipped, so ids can be shorter than the participant list.
    for (const auto& object : fullChat_->participants->participants)
        if (auto participant = std::dynamic_pointer_cast<SVChatParticipant>(object)) ids.push_back(participant->user_id);
    // The chat's own count is preferred, and the collected ids stand in when there is no chat.
    // Reaching kMaxMembersToAdd already refuses, so at the limit the row does nothing.
    const int32_t count = chat ? chat->participants_count : int32_t(ids.size());
    if (count >= kMaxMembersToAdd) return;
    // Passes on the ids of the present members, not of those to be added.
    if (controller_->links().addMembers) controller_->links().addMembers(ids, fullChat_);
}

void ChatInfoHeaderView::showSharedMedia() {
    if (!controller_ || !controller_->links().showPhotos) return;
    if (auto dialog = chatDialog()) controller_->links().showPhotos(dialog);
}

// A mute lasts a year; switching on clears it. The record keeps the new
// settings and the store its row, both written on the stage queue, which
// owns the settings (the sound, previews and events stay as they were).
void ChatInfoHeaderView::notificationSwitched(bool on) {
    auto dialog = chatDialog();
    // Without a dialog there is nothing to mute, and the switch changes no settings.
    if (!dialog) return;
    if (on) unmute(dialog);
    else mute(dialog);
}

void ChatInfoHeaderView::showChatPicture() {
    // Needs the full record from reload, since both the photo and the id come from it.
    if (avatar_->sourceType() == ChatAvatarImageView::BroadcastList || !fullChat_) return;
    PreviewObject object = PreviewObject::initWithMsdId(0, fullChat_->chat_photo, fullChat_->n_id);
    object.reservedObject = avatar_;
    // A null item means there is no picture to open; this is only logged, and the viewer stays
    // closed.
    if (auto item = OVPreviewChatPicture::initWithItem(object)) {
        LUM_LOG_INFO("the picture of chat %d is shown", fullChat_->n_id);
        OVMediaUserPictureController::controller().show(item);
    } else {
        LUM_LOG_INFO("chat %d has no picture to show", fullChat_->n_id);
    }
}

void ChatInfoHeaderView::openCreatorProfile() {
    // The link stays empty until a reload has found the full chat, so an earlier call does
    // nothing.
    if (creatorLink_.empty() || !controller_) return;
    if (controller_->links().openLink) controller_->links().openLink(creatorLink_);
}

}  // namespace lumoro
