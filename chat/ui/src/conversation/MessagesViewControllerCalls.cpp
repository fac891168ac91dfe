// The conversation's action button and the call items of a one-to-one
// service conversation: voice, video and monitor calls and desktop share
// with the peer, carried out by the call screens through the links.

#include "schema/local/TL_conversation.h"
#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "store/DirectoryUserRecord.h"
#include "uikit/controls/OVImageButton.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

void MessagesViewController::buildActionButton() {
    if (rightButton_) return;
    rightButton_ = OVView::make<OVImageButton>(normalNavigationRightView_->bounds());
    rightButton_->setBackgroundImage(imageNamed("actions"), OVImageButton::State::Normal);
    rightButton_->setBackgroundImage(imageNamed("actionsHover"), OVImageButton::State::Hover);
    rightButton_->setBackgroundImage(imageNamed("actionsActive"), OVImageButton::State::Pressed);
    rightButton_->addClickHandler([this](OVImageButton&) { showActionMenu(); });
    normalNavigationRightView_->addSubview(rightButton_);
}

std::vector<std::pair<std::string, std::function<void()>>> MessagesViewController::callMenuItems() {
    if (!callPeer()) return {};
    return {{"Voice Call", [this] { voiceCallItem(); }},
            {"Video Call", [this] { videoCallItem(); }},
            {"Monitor Call", [this] { monitorCallItem(); }},
            {"Desktop Share", [this] { desktopShareItem(); }}};
}

std::optional<ConversationCallPeer> MessagesViewController::callPeer() {
    if (!dialog_ || dialog_->wType != 1) return std::nullopt;
    ConversationCallPeer peer;
    // A peer the directory does not know is called by the conversation's id.
    peer.number = user_ && !user_->lumUserId().empty() ? user_->lumUserId() : dialog_->mRemoteUUID;
    if (peer.number.empty()) return std::nullopt;
    peer.name = user_ && !user_->getName().empty() ? user_->getName() : peer.number;
    std::weak_ptr<MessagesViewController> screen = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    peer.banner = [screen](int state) {
        if (auto shown = screen.lock()) shown->setBannerState(state);
        else LUM_LOG_INFO("connection banner state %d", state);
    };
    return peer;
}

namespace {
// Runs one call item on the links' call screens, or logs that there are none.
void runCallItem(const std::shared_ptr<ConversationCalls>& calls, const std::optional<ConversationCallPeer>& peer,
                 const char* item, void (ConversationCalls::*action)(const ConversationCallPeer&)) {
    LUM_LOG_INFO("%s", item);
    if (!peer) {
        LUM_LOG_INFO("%s: the conversation on screen has no peer to call", item);
        return;
    }
    if (!calls) {
        logUnsetLink("ConversationLinks.calls", std::string("the call item ") + item);
        return;
    }
    ((*calls).*action)(*peer);
}
}  // namespace

void MessagesViewController::voiceCallItem() {
    runCallItem(links_.calls, callPeer(), "voice call...", &ConversationCalls::voiceCall);
}

void MessagesViewController::videoCallItem() {
    runCallItem(links_.calls, callPeer(), "video call...", &ConversationCalls::videoCall);
}

void MessagesViewController::makeVideoCall() {
    runCallItem(links_.calls, callPeer(), "makeVideoCall", &ConversationCalls::makeVideoCall);
}

void MessagesViewController::monitorCallItem() {
    runCallItem(links_.calls, callPeer(), "monitor call...", &ConversationCalls::monitorCall);
}

void MessagesViewController::desktopShareItem() {
    runCallItem(links_.calls, callPeer(), "Desktop Share...", &ConversationCalls::desktopShare);
}

}  // namespace lumoro
