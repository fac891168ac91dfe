/*
 * Feeds the shared preview panel with a conversation's media and handles moving, copying, saving
 * and deleting there. prepare points items_ at the list of a conversation, read from the chat
 * store the first time and from cachedMedia_ afterwards; show then makes this controller the
 * current one and brings up the panel. items_ and the cache share one list, so a change through
 * either is seen by both. The panel belongs to the whole process and may be serving another
 * controller, so its index counts only while its data source is this one.
 */
#include "media/viewer/OVMediaController.h"

#include <system_error>

#include "chat/engine/PeerExtensions.h"
#include "chat/store/Storage.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "media/viewer/OVMediaUserPictureController.h"
#include "media/viewer/OVPreviewAudioItem.h"
#include "media/viewer/OVPreviewDocumentItem.h"
#include "media/viewer/OVPreviewPhotoItem.h"
#include "media/viewer/OVPreviewVideoItem.h"
#include "media/viewer/PreviewFrames.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Workspace.h"
#include "schema/Schema.h"
#include "store/CardFolders.h"
#include "uikit/text/OVSavePanel.h"

namespace lumoro {

namespace fs = std::filesystem;

OVMediaController& OVMediaController::controller() {
    static OVMediaController* shared = [] {
        auto* made = new OVMediaController();
        // Runs while the static above is still being initialized, so it must not call controller()
        // of this class in turn.
        OVMediaUserPictureController::controller();
        return made;
    }();
    return *shared;
}

// Reads current_ when it is called, so one provider serves whichever controller is current.
// Without one, the panel's delegate and data source are cleared.
void OVMediaController::beginPreviewPanelControl(plat::PreviewPanel& panel) {
    OVMediaController* current = current_;
    panel.setDelegate(current);
    panel.setDataSource(current);
    if (current) panel.setCurrentPreviewItemIndex(current->currentItemPosition_);
}

OVMediaController::OVMediaController() {
    // The token identifies the observer when it is removed, and its weak copy tells a late
    // notification that the controller is gone.
    std::weak_ptr<int> alive = observerToken_;
    Notification::addObserver(observerToken_, MEDIA_RECEIVE, [this, alive](const NotificationEvent& event) {
        if (alive.expired() || !event.userInfo) return;
        if (const auto* object = event.userInfo->get<PreviewObject>(KEY_PREVIEW_OBJECT)) didAddMedia(*object);
    });
}

OVMediaController::~OVMediaController() {
    Notification::removeObserver(observerToken_.get());
    listCacheHash_.clear();
    if (current_ == this) current_ = nullptr;
    // Lets go of the panel only where it still points here; another controller may have taken it
    // over.
    if (plat::PreviewPanel::sharedPreviewPanelExists()) {
        auto& shared = plat::PreviewPanel::sharedPreviewPanel();
        if (shared.delegate() == this) shared.setDelegate(nullptr);
        if (shared.dataSource() == this) shared.setDataSource(nullptr);
    }
}

plat::PreviewPanel& OVMediaController::panel() const {
    static bool granted = false;
    plat::PreviewPanel& shared = plat::PreviewPanel::sharedPreviewPanel();
    // Unless the application hands the window over itself, the current viewer takes it.
    if (!granted && !shared.hasControllerProvider()) shared.setControllerProvider(beginPreviewPanelControl);
    granted = true;
    return shared;
}

// A conversation without a peer gets 0.
int32_t OVMediaController::peerIdOf(const TL_conversation& dialog) { return dialog.peer ? peer_id(*dialog.peer) : 0; }

OVMediaController::SharedList OVMediaController::media(int64_t peerId) {
    auto& list = cachedMedia_[peerId];
    // Creates the list on first use, so callers never get null. A list that exists here need not
    // have been read from the store; initialized tells that.
    if (!list) list = std::make_shared<ItemList>();
    return list;
}

bool OVMediaController::initialized(int64_t peerId) const {
    auto found = listCacheHash_.find(peerId);
    // Set only by prepare once the store has answered. didAddMedia can create a list for a
    // conversation not read yet, and that one must still be loaded.
    return found != listCacheHash_.end() && found->second;
}

void OVMediaController::prepare(const std::shared_ptr<TL_conversation>& dialog, std::function<void()> completion) {
    dialog_ = dialog;
    // A null dialog only clears dialog_: items_ stays as it was and the completion is not called.
    if (!dialog) return;
    if (!dialog->peer) {
        // A service conversation: the chat store keeps none of its media, so
        // its list starts empty each time, for the caller to fill.
        items_ = std::make_shared<ItemList>();
        if (completion) completion();
        return;
    }
    // Widened with its sign, written and read the same way.
    const int64_t peerId = peerIdOf(*dialog);
    if (initialized(peerId)) {
        items_ = media(peerId);
        if (completion) completion();
        return;
    }
    Storage& store = store_ ? *store_ : Storage::manager();
    // The store may answer after this controller is destroyed; the token then keeps the callback
    // from touching it.
    std::weak_ptr<int> alive = observerToken_;
    store.media(*dialog->peer, [this, alive, peerId, completion](std::vector<PreviewObject> records) {
        if (alive.expired()) return;
        // The answer belongs to the conversation asked for, whatever is current now.
        SharedList list = media(peerId);
        // Media received before this first load may already be in the list; the records replace
        // it, so nothing appears twice.
        list->clear();
        for (const auto& record : records)
            if (auto item = convert(record)) list->push_back(item);
        items_ = list;
        listCacheHash_[peerId] = true;
        if (completion) completion();
    });
}

// Chooses the item class by the type of the message's media. An object that is no message, or has
// other media or none, gives null, because dynamic_cast passes a null pointer through; callers
// leave such objects out.
OVPreviewItemPtr OVMediaController::convert(const PreviewObject& object) const {
    auto* message = dynamic_cast<TL_message*>(object.media.get());
    SVMessageMedia* media = message ? message->media.get() : nullptr;
    if (dynamic_cast<TL_messageMediaDocument*>(media)) return OVPreviewDocumentItem::initWithItem(object);
    if (dynamic_cast<TL_messageMediaPhoto*>(media)) return OVPreviewPhotoItem::initWithItem(object);
    if (dynamic_cast<TL_messageMediaVideo*>(media)) return OVPreviewVideoItem::initWithItem(object);
    if (dynamic_cast<TL_messageMediaAudio*>(media)) return OVPreviewAudioItem::initWithItem(object);
    return nullptr;
}

// Compares by isEqualToItem, so two objects made from the same media can match. item must not be
// null.
bool OVMediaController::isExist(const OVPreviewItemPtr& item, const ItemList& list) {
    for (const auto& element : list)
        if (element && element->isEqualToItem(*item)) return true;
    return false;
}

void OVMediaController::show(const OVPreviewItemPtr& item) {
    // Set before the panel is asked to update, because beginPreviewPanelControl takes its
    // delegate, data source and index from the current controller.
    setCurrentController(this);
    currentItemPosition_ = 0;
    panel().updateController();
    if (item) {
        bool found = false;
        // An equal item is replaced by the one given, at the same place: showing a new b in a, b,
        // c keeps it at index 1. An item not found goes to the front at index 0 and is passed to
        // saveItem.
        for (size_t i = 0; i < items_->size(); ++i) {
            if ((*items_)[i]->isEqualToItem(*item)) {
                currentItemPosition_ = static_cast<int>(i);
                items_->erase(items_->begin() + static_cast<long>(i));
                found = true;
                break;
            }
        }
        items_->insert(items_->begin() + currentItemPosition_, item);
        if (!found) saveItem(item);
    }
    if (items_->empty()) {
        panel().orderOut();
        return;
    }
    if (panel().isVisible()) {
        // An open panel may still be serving another controller, so it is bound to this one before
        // the index is set.
        panel().setDelegate(this);
        panel().setDataSource(this);
        reloadData(currentItemPosition_);
    } else {
        panel().makeKeyAndOrderFront();
    }
}

OVPreviewItemPtr OVMediaController::currentItem() const {
    if (!plat::PreviewPanel::sharedPreviewPanelExists()) return nullptr;
    const int index = panel().currentPreviewItemIndex();
    // While the panel serves another controller its index refers to that one's list, so there is
    // no current item here.
    if (panel().dataSource() != this || index < 0 || index >= static_cast<int>(items_->size())) return nullptr;
    return (*items_)[static_cast<size_t>(index)];
}

bool OVMediaController::isOpened() const {
    return plat::PreviewPanel::sharedPreviewPanelExists() && panel().isVisible();
}

void OVMediaController::close() {
    if (isOpened()) panel().orderOut();
}

void OVMediaController::nextItem() {
    LUM_LOG_DEBUG("%s [Line %d] nextItem", __func__, __LINE__);
    if (items_->empty()) return;
    const int last = static_cast<int>(items_->size()) - 1;
    const int index = panel().currentPreviewItemIndex();
    int next = index + 1;
    // After the last item remoteLoad gets the first chance: if it returns true the panel stays
    // where it is, otherwise it wraps to the first. Of 3 items, index 2 goes to 0.
    if (index >= last) {
        if (remoteLoad(dialog_)) return;
        next = 0;
    }
    panel().setCurrentPreviewItemIndex(next);
}

void OVMediaController::prevItem() {
    LUM_LOG_DEBUG("%s [Line %d] prevItem", __func__, __LINE__);
    if (items_->empty()) return;
    const int last = static_cast<int>(items_->size()) - 1;
    const int index = panel().currentPreviewItemIndex();
    // Wraps the other way: of 3 items, index 1 goes to 0 and index 0 to 2. An index outside the
    // list also goes to the last item.
    panel().setCurrentPreviewItemIndex(index <= 0 || index > last ? last : index - 1);
}

void OVMediaController::nextItemCheck() {
    if (current_) current_->nextItem();
}

void OVMediaController::prevItemCheck() {
    if (current_) current_->prevItem();
}

void OVMediaController::reloadData(int index) {
    if (!isOpened()) return;
    if (items_->empty()) return close();
    const int last = static_cast<int>(items_->size()) - 1;
    // Only the upper end is limited: with 3 items, a wanted index of 5 becomes 2.
    panel().setCurrentPreviewItemIndex(index > last ? last : index);
}

void OVMediaController::refreshCurrentPreviewItem() {
    if (plat::PreviewPanel::sharedPreviewPanelExists()) panel().refreshCurrentPreviewItem();
}

void OVMediaController::didAddMedia(const PreviewObject& object) {
    auto item = convert(object);
    if (!item) return;
    if (dialog_ && object.peerId == peerIdOf(*dialog_)) {
        if (isExist(item, *items_)) return;
        items_->insert(items_->begin(), item);
        // The new item at the front moves all others up by one, so the index follows: the item
        // shown at 2 is now at 3.
        if (isOpened()) reloadData(panel().currentPreviewItemIndex() + 1);
        return;
    }
    SharedList list = media(object.peerId);
    // Kept for later, without touching the panel. The list is not marked as initialized, so
    // prepare still reads the store.
    if (!isExist(item, *list)) list->insert(list->begin(), item);
}

void OVMediaController::deleteItem(const OVPreviewItemPtr& item) {
    // Looks for this very object, not an equal one, so callers pass the pointer they got from the
    // list, as currentItem returns it.
    auto found = std::find(items_->begin(), items_->end(), item);
    if (found == items_->end()) return;
    const int removed = static_cast<int>(found - items_->begin());
    // The panel moves on while the item is still in the list. Deleting b at index 1 of a, b, c
    // moves to c at 2; after the erase c is at 1, and the step at the end corrects the index.
    if (items_->size() < 2) close();
    else nextItem();
    items_->erase(items_->begin() + removed);
    // The item moved to stays on show: when it came after the removed one,
    // its place in the list is one less now.
    if (items_->empty() || !plat::PreviewPanel::sharedPreviewPanelExists() || panel().dataSource() != this) return;
    const int shown = panel().currentPreviewItemIndex();
    if (shown > removed) panel().setCurrentPreviewItemIndex(shown - 1);
}

void OVMediaController::addItem(const fs::path& path) { items_->push_back(OVPreviewPhotoItem::initWithPath(path)); }

void OVMediaController::addVideo(const fs::path& path) { items_->push_back(OVPreviewVideoItem::initWithPath(path)); }

void OVMediaController::removeAllObjects() {
    items_->clear();
    currentItemPosition_ = 0;
}

plat::PreviewPanelItem OVMediaController::previewItemAt(int index) {
    plat::PreviewPanelItem shown;
    // An index outside the list gives an empty preview item instead of a read past the end.
    if (index < 0 || index >= static_cast<int>(items_->size())) return shown;
    const OVPreviewItemPtr& item = (*items_)[static_cast<size_t>(index)];
    shown.path = item->previewItemURL();
    shown.title = item->previewItemTitle();
    const auto kind = item->kind();
    // A photo whose picture the memory cache holds is shown from there, not read again.
    if (kind == OVPreviewItem::Kind::Photo || kind == OVPreviewItem::Kind::CollectionPhoto) shown.picture = item->previewImage();
    if (shown.path && kind == OVPreviewItem::Kind::Video) {
        shown.picture = PreviewFrames::firstVideoFrame(*shown.path);
        if (!shown.picture) shown.path.reset();  // a damaged video: an empty preview
    }
    return shown;
}

bool OVMediaController::canCopyCurrentItem() const {
    auto item = currentItem();
    return item && item->canCopy();
}

void OVMediaController::copy() {
    auto item = currentItem();
    if (!item || !item->canCopy()) return;
    const auto url = item->url();
    std::error_code error;
    // Only a file that is on disk now is put on the pasteboard; without one its earlier contents
    // stay.
    if (!url || !fs::is_regular_file(*url, error)) return;
    plat::Pasteboard::general().setFilePaths({url->string()});
}

bool OVMediaController::copyWithoutReplacing(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (!fs::is_regular_file(from, error)) return false;
    // skip_existing: an existing file (or a link placed there) is left as it is.
    const bool copied = fs::copy_file(from, to, fs::copy_options::skip_existing, error);
    if (!copied || error) LUM_LOG_WARN("media file not saved: %s", error ? error.message().c_str() : "a file of that name exists");
    return copied && !error;
}

void OVMediaController::performSave() {
    auto item = currentItem();
    if (!item) return;
    auto& savePanel = OVSavePanel::sharedInstance();
    savePanel.setNameFieldStringValue(item->fileName());
    // The callback holds the item itself, so what gets saved is what was shown when the panel
    // opened, even if the viewer has moved on since.
    savePanel.beginSheetModalForWindow(panel().window(), [item](plat::SavePanel::Response response) {
        if (response != plat::SavePanel::Response::OK) return;
        const auto from = item->url();
        const fs::path to = OVSavePanel::sharedInstance().url();
        // The user chose this place in the panel, which asks before replacing.
        std::error_code error;
        if (from && fs::is_regular_file(*from, error) && !to.empty())
            fs::copy_file(*from, to, fs::copy_options::overwrite_existing, error);
        if (error) LUM_LOG_WARN("media file not saved: %s", error.message().c_str());
    });
}

// Returns the new file's path, or nothing if no item is shown, the name is refused or no file was
// written.
std::optional<fs::path> OVMediaController::performSaveToDownloads() {
    auto item = currentItem();
    if (!item) return std::nullopt;
    const auto from = item->url();
    const std::string proposed = item->fileName();
    const std::string name = card_folders::bareFileName(proposed);
    // A name that bareFileName would change is refused, not shortened, so the file cannot land
    // outside the downloads folder. A zero byte is refused too, because system calls would end the
    // name there.
    if (!from || name.empty() || name != proposed || proposed.find('\0') != std::string::npos) {
        LUM_LOG_WARN("media file not saved to Downloads: the name is not a bare file name");
        return std::nullopt;
    }
    const fs::path to = plat::folders::downloads() / name;
    if (!copyWithoutReplacing(*from, to)) return std::nullopt;
    return to;
}

bool OVMediaController::showInFinder() {
    auto item = currentItem();
    const auto file = item ? item->url() : std::nullopt;
    if (!file) {
        LUM_LOG_INFO("the media item shown has no file: nothing to show in the file manager");
        return false;
    }
    return plat::workspace::showItemInFileManager(file->string());
}

plat::MenuPtr OVMediaController::contextMenu() {
    // Chosen once, when the menu is built: its entries keep acting on this controller even if
    // another becomes current while the menu is open.
    OVMediaController* current = current_ ? current_ : this;
    auto menu = plat::Menu::make();
    auto entry = [&](const char* key, std::function<void()> action, const char* keyEquivalent, bool enabled) {
        auto item = plat::MenuItem::make(LocalizedStringTable::lookup(key));
        // A disabled entry gets no action at all.
        if (enabled && action) item->setAction([action](std::any) { action(); });
        item->setEnabled(enabled);
        item->setKeyEquivalent(keyEquivalent);
        menu->addItem(item);
    };
    // With a single item, next and previous have nowhere else to go.
    const bool several = current->count() >= 2;
    entry("MediaPreview.NextItem", [current] { current->nextItem(); }, "\xEF\x9C\x83", several);
    entry("MediaPreview.PreviousItem", [current] { current->prevItem(); }, "\xEF\x9C\x82", several);
    menu->addItem(plat::MenuItem::separator());
    entry("MediaPreview.SaveItem", [current] { current->performSave(); }, "s", true);
    entry("MediaPreview.SaveToDownloads", [current] { current->performSaveToDownloads(); }, "", true);
    menu->addItem(plat::MenuItem::separator());
    entry("Conversation.CopyToClipboard", [current] { current->copy(); }, "c", current->canCopyCurrentItem());
    if (current->offersMessageActions()) {
        menu->addItem(plat::MenuItem::separator());
        entry("MediaPreview.Forward", [current] {
            if (auto item = current->currentItem(); item && current->forwardItem) current->forwardItem(item);
            // The viewer closes in any case, even when there was no item to forward.
            current->close();
        }, "", true);
        entry("MediaPreview.Delete", [current] {
            // Fetched first, because deleteItem moves the panel to another item. The message is
            // deleted before the list entry; if that already removed the item from the list,
            // deleteItem finds nothing and returns.
            auto item = current->currentItem();
            if (!item) return;
            if (current->deleteMessageOfItem) current->deleteMessageOfItem(item);
            current->deleteItem(item);
        }, "", true);
    }
    return menu;
}

}  // namespace lumoro
