#include "app/ConversationMediaViewer.h"

#include "app/MessagesConversationScreen.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "chat/engine/MessageCategory.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "media/viewer/OVMediaController.h"
#include "media/viewer/OVPreviewDocumentItem.h"
#include "media/viewer/OVPreviewPhotoItem.h"
#include "platform/core/Log.h"
#include "platform/ui/Workspace.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

constexpr int32_t kServicePhoto = 2;
constexpr int32_t kServiceDocument = 3;

// The viewer's list gets the conversation's other media, newest first, so
// that Next and Previous page through them.
void addConversationMedia(OVMediaController& viewer, const MessagesViewController& screen) {
    for (const auto& listed : screen.messageList()) {
        if (!listed) continue;
        auto media = ConversationMediaViewer::previewItemOf(*listed);
        if (media && !OVMediaController::isExist(media, viewer.items())) viewer.itemList()->push_back(media);
    }
}

// The stored row of a service item: its own, or for one announced while its
// conversation was open, the row its message's own id finds.
int32_t rowIdOf(const MessageTableItem& item) {
    if (item.storedRowId() != 0 || !item.message1()) return item.storedRowId();
    return sqlBase::shareMyDdataBase().messageIdWithLocalMsgId(item.message1()->field("local_msg_id").value_or(""));
}

}  // namespace

void ConversationMediaViewer::install() {
    MessageMediaViewer::install(std::make_shared<ConversationMediaViewer>());
    OVMediaController& viewer = OVMediaController::controller();
    viewer.forwardItem = forward;
    viewer.deleteMessageOfItem = deleteMessage;
}

// With a conversation open its media show, newest first, also when no cell
// opened the viewer before; without one, the viewer's list again.
void ConversationMediaViewer::showAgain() {
    MessagesViewController* screen = conversationScreen();
    if (!screen || !screen->dialog()) {
        OVMediaController* current = OVMediaController::getCurrentController();
        (current ? *current : OVMediaController::controller()).show(nullptr);
        return;
    }
    OVMediaController::controller().prepare(screen->dialog(), [] {
        OVMediaController& prepared = OVMediaController::controller();
        if (MessagesViewController* current = conversationScreen()) addConversationMedia(prepared, *current);
        if (prepared.count() == 0) LUM_LOG_INFO("the open conversation has no media to show");
        else LUM_LOG_INFO("the media viewer shows the conversation's %zu media", prepared.count());
        prepared.show(nullptr);
    });
}

OVPreviewItemPtr ConversationMediaViewer::previewItemOf(const MessageTableItem& item) {
    if (const auto& local = item.localMessage())
        return OVMediaController::controller().convert(PreviewObject::initWithMsdId(local->n_id, local, peer_id(*local)));
    const auto service = item.message1();
    if (!service) return nullptr;
    PreviewObject object = PreviewObject::initWithMessage(*service);
    object.msgId = rowIdOf(item);
    if (service->mType == kServicePhoto) {
        auto photo = OVPreviewPhotoItem::initWithItem(object);
        return photo && photo->url() ? photo : nullptr;
    }
    if (service->mType == kServiceDocument) return OVPreviewDocumentItem::initWithItem(object);
    return nullptr;
}

void ConversationMediaViewer::show(const std::shared_ptr<MessageTableItem>& item, const std::filesystem::path& file) {
    OVPreviewItemPtr shown = item ? previewItemOf(*item) : nullptr;
    if (!shown) {
        LUM_LOG_WARN("the media viewer has no item for this message; its file goes to the desktop");
        plat::workspace::openFile(file.string());
        return;
    }
    if (const auto opens = shown->url()) LUM_LOG_INFO("the media viewer opens %s", opens->c_str());
    OVMediaController& viewer = OVMediaController::controller();
    MessagesViewController* screen = conversationScreen();
    if (!screen || !screen->dialog()) {
        viewer.show(shown);
        return;
    }
    // The conversation's own list, then the media on screen beside the chat store's.
    viewer.prepare(screen->dialog(), [shown] {
        OVMediaController& prepared = OVMediaController::controller();
        if (MessagesViewController* current = conversationScreen()) addConversationMedia(prepared, *current);
        prepared.show(shown);
        LUM_LOG_INFO("the media viewer shows item %d of %zu", prepared.currentItemPosition() + 1, prepared.count());
    });
}

MessagesViewController* ConversationMediaViewer::conversationScreen() {
    auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController());
    auto* conversation = right ? dynamic_cast<MessagesConversationScreen*>(right->messagesViewController().get()) : nullptr;
    return conversation ? conversation->screen().get() : nullptr;
}

std::shared_ptr<MessageTableItem> ConversationMediaViewer::pickAlone(MessagesViewController& screen,
                                                                     const OVPreviewItem& item) {
    const int32_t id = item.previewObject().msgId;
    std::shared_ptr<MessageTableItem> listed;
    if (item.previewObject().message) {
        for (const auto& candidate : screen.messageList())
            if (candidate && candidate->hasMessage1() && id != 0 && rowIdOf(*candidate) == id) listed = candidate;
    } else {
        listed = screen.findMessageItemById(id);
    }
    if (!listed) {
        LUM_LOG_WARN("the viewer's message %d is not in the open conversation", id);
        return nullptr;
    }
    screen.setState(MessagesViewController::kStateNormal, false);
    screen.unSelectAll(false);
    screen.setSelectedMessage(listed, true);
    return listed;
}

void ConversationMediaViewer::forward(const OVPreviewItemPtr& item) {
    MessagesViewController* screen = conversationScreen();
    auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController());
    if (!item || !screen || !right || !pickAlone(*screen, *item)) {
        LUM_LOG_WARN("the viewer's item cannot be forwarded: no conversation screen holds it");
        return;
    }
    right->showForwardMessagesModalView(screen->dialog(), 1);
    LUM_LOG_INFO("the viewer's item goes to the forward panel");
}

void ConversationMediaViewer::deleteMessage(const OVPreviewItemPtr& item) {
    MessagesViewController* screen = conversationScreen();
    if (!item || !screen || !pickAlone(*screen, *item)) {
        LUM_LOG_WARN("the viewer's item cannot be deleted: no conversation screen holds it");
        return;
    }
    screen->deleteSelectedMessages();
    LUM_LOG_INFO("the viewer's item was deleted");
}

}  // namespace lumoro
