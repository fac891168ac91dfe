/*
 * Shows a profile row with the number of photos in a conversation and an arrow beside it. The
 * counts live in one cache per process, keyed by peer and shared by the buttons. setConversation
 * shows a cached count at once; otherwise it locks the row and, for most kinds of conversation,
 * asks the store, whose answer unlocks the row, fills the cache and rebuilds the label. Incoming
 * photos raise cached counts and a logout empties the cache; a button picks up such changes at its
 * next setConversation.
 */
#include "chat/ui/conversation/OVSharedMediaButton.h"

#include <map>

#include "chat/engine/DialogExtensions.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/PreviewObject.h"
#include "chat/store/Storage.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/images/BundleImage.h"
#include "media/viewer/OVMediaController.h"
#include "platform/core/Log.h"
#include "schema/Schema.h"
#include "schema/local/TL_conversation.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

// byPeer has an entry just for peers whose count has been set, so a missing entry means unknown,
// which is not the same as a stored 0. A null store stands for the default Storage::manager(). The
// token identifies the observers on the notification bus.
struct MediaCounts {
    std::map<int32_t, int32_t> byPeer;
    Storage* store = nullptr;
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

// Made on first use: the counts, and the observers that keep them.
MediaCounts& mediaCounts() {
    // The observers go through mediaCounts() rather than capture the local variable, which is gone
    // once the initialiser returns. They must not be called while it is still running, because
    // entering a static's initialisation again is undefined behaviour.
    static MediaCounts counts = [] {
        MediaCounts made;
        Notification::addObserver(made.token, MEDIA_RECEIVE, [](const NotificationEvent& event) {
            const auto* preview = event.userInfo ? event.userInfo->get<PreviewObject>(KEY_PREVIEW_OBJECT) : nullptr;
            if (!preview) return;
            auto message = std::dynamic_pointer_cast<TL_localMessage>(preview->media);
            // Just a count already known is raised, say from 7 to 8. Starting an unknown peer at 1
            // would make cachedCount report that as the total, and the store would no longer be
            // asked.
            auto kept = mediaCounts().byPeer.find(preview->peerId);
            if (kept != mediaCounts().byPeer.end() && message &&
                std::dynamic_pointer_cast<TL_messageMediaPhoto>(message->media))
                ++kept->second;
        });
        Notification::addObserver(made.token, LOGOUT_EVENT, [](const NotificationEvent&) { mediaCounts().byPeer.clear(); });
        return made;
    }();
    return counts;
}

}  // namespace

std::shared_ptr<OVSharedMediaButton> OVSharedMediaButton::buttonWithText(const std::string& title, TapBlock block) {
    return OVView::make<OVSharedMediaButton>(plat::Rect{}, title, std::move(block));
}

OVSharedMediaButton::OVSharedMediaButton(plat::Rect frame, std::string title, TapBlock block)
    : UserInfoShortButtonView(frame, std::move(title), std::move(block)) {}

OVSharedMediaButton::~OVSharedMediaButton() = default;

void OVSharedMediaButton::initialize() {
    UserInfoShortButtonView::initialize();
    // Called for its side effect: the first button registers the observers, so photos that arrive
    // from then on are counted.
    mediaCounts();
    container_ = OVView::make(plat::Rect{});
    auto arrow = imageNamed("select");
    // Without the bundle image the view gets an empty size, and the layout in rebuild still works,
    // with no room taken by the arrow.
    imageView_ = std::make_shared<plat::ImageView>(plat::Rect{{0, 0}, arrow ? arrow->size() : plat::Size{}});
    imageView_->setImage(arrow);
    field_ = OVTextField::defaultTextField<OVTextField>();
    // The count is a label beside the title, not a box.
    field_->setBezeled(false);
    container_->addSubview(field_);
    container_->addSubview(imageView_);
}

// Returns -1 for a peer not counted yet; 0 is a real answer and spares a trip to the store.
int32_t OVSharedMediaButton::cachedCount(int32_t peerId) {
    auto kept = mediaCounts().byPeer.find(peerId);
    return kept == mediaCounts().byPeer.end() ? -1 : kept->second;
}

// Applies to all the buttons, since the pointer sits in the shared cache. It is not owned and has
// to stay valid while buttons may load; null brings back the default store.
void OVSharedMediaButton::setStore(Storage* store) { mediaCounts().store = store; }

int32_t OVSharedMediaButton::peerId() const {
    return conversation_ && conversation_->peer ? peer_id(*conversation_->peer) : 0;
}

void OVSharedMediaButton::setConversation(const std::shared_ptr<TL_conversation>& conversation) {
    conversation_ = conversation;
    // Raised before the cache is tried, so that an answer still on its way for the previous
    // conversation is outdated even when this one needs no loading.
    ++serial_;
    if (const int32_t kept = cachedCount(peerId()); kept >= 0) {
        setLocked(false);
        setCount(kept);
        return;
    }
    setLocked(true);
    // No conversation is treated as a user chat and so reaches loadCount, which settles it with a
    // count of 0.
    const int32_t kind = conversation ? type(*conversation) : dialog_type::kUser;
    if (kind == dialog_type::kSecret || kind == dialog_type::kBroadcast) {
        setLocked(false);
        // For these two kinds the number is that of the items the media controller holds now,
        // whatever they are, not of photos found in the store.
        setCount(int32_t(OVMediaController::controller().items().size()));
        return;
    }
    loadCount(peerId());
}

// The photos of the chat store's media index; an answer for a conversation
// set since is dropped. Without a conversation or a store, none.
void OVSharedMediaButton::loadCount(int32_t peer) {
    Storage* store = mediaCounts().store ? mediaCounts().store : &Storage::manager();
    if (!conversation_ || !conversation_->peer) {
        setLocked(false);
        setCount(0);
        return;
    }
    std::weak_ptr<OVSharedMediaButton> weak = std::static_pointer_cast<OVSharedMediaButton>(shared_from_this());
    const uint64_t serial = serial_;
    store->media(*conversation_->peer, [weak, serial, peer](std::vector<PreviewObject> items) {
        // The index can return other media too, so the items are filtered: five items of which
        // three are photos give 3.
        int32_t photos = 0;
        for (const auto& item : items) {
            auto message = std::dynamic_pointer_cast<TL_localMessage>(item.media);
            if (message && std::dynamic_pointer_cast<TL_messageMediaPhoto>(message->media)) ++photos;
        }
        auto self = weak.lock();
        // An outdated answer isn't cached either: setCount files the number under the peer of the
        // current conversation, which would be the wrong one.
        if (!self || self->serial_ != serial) return;
        LUM_LOG_INFO("the conversation with peer %d holds %d photos", peer, photos);
        self->setLocked(false);
        self->setCount(photos);
    });
}

void OVSharedMediaButton::setCount(int32_t count) {
    count_ = count;
    mediaCounts().byPeer[peerId()] = count;
    rebuild();
}

void OVSharedMediaButton::rebuild() {
    const std::string text = count_ < 1 ? LocalizedStringTable::lookup("SharedMedia.None") : std::to_string(count_);
    plat::TextStyle style;
    style.foregroundColor = plat::Color::rgb255(161, 161, 161);
    style.font = plat::Font::named("HelveticaNeue-Light", 15);
    field_->setAttributedStringValue(plat::AttributedString(text, style));
    field_->sizeToFit();
    const plat::Size fieldSize = field_->frame().size;
    const plat::Size arrowSize = imageView_->frame().size;
    // The container is as wide as the text, a gap of 10 and the arrow. A text of 20 and an arrow
    // of 8 give 38, with the arrow starting at 30.
    container_->setFrameSize({10 + fieldSize.width + arrowSize.width, fieldSize.height});
    field_->setFrameOrigin({0, 0});
    imageView_->setFrameOrigin({fieldSize.width + 10, 3});
    setRightContainer(container_);
}

void OVSharedMediaButton::updateRightControllerFrame() {
    if (!container_ || !rightContainer()) return;
    // Aligns the container to the right edge, then shifts it by the offset: with a width of 300, a
    // container of 38 and no offset, x is 262.
    const double x = std::round(bounds().width() - container_->frame().width()) + rightContainerOffset().x;
    rightContainer()->setFrame({{x, 12}, container_->frame().size});
    if (currentRightController()) currentRightController()->setFrameOrigin({0, 0});
}

}  // namespace lumoro
