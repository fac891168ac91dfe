#pragma once
// The media viewer of conversations: one shared instance driving the shared
// preview window (plat::PreviewPanel) as its data source and delegate. It
// keeps one list of preview items per conversation, newest first, read from
// the chat store once and kept current from MEDIA_RECEIVE; `show:` places an
// item in the current list and opens the window on it. A class-wide current
// controller names the viewer the window serves (this one or the picture
// viewer). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "media/viewer/OVPreviewItem.h"
#include "platform/ui/PreviewPanel.h"

namespace lumoro {

class Storage;
class TL_conversation;

class OVMediaController : public plat::PreviewPanelDataSource, public plat::PreviewPanelDelegate {
public:
    using ItemList = std::vector<OVPreviewItemPtr>;
    using SharedList = std::shared_ptr<ItemList>;

    // The shared conversation viewer (it makes the picture viewer too).
    static OVMediaController& controller();
    static OVMediaController* getCurrentController() { return current_; }
    static void setCurrentController(OVMediaController* controller) { current_ = controller; }
    // Where the media rows come from (none: the chat store's shared instance).
    static void setStore(Storage* store) { store_ = store; }
    // Hands the window to the current controller (what the application's
    // delegate does when the window asks for its controller).
    static void beginPreviewPanelControl(plat::PreviewPanel& panel);

    OVMediaController();
    ~OVMediaController() override;
    OVMediaController(const OVMediaController&) = delete;
    OVMediaController& operator=(const OVMediaController&) = delete;

    // Makes the conversation's list current, read from the store the first
    // time; a conversation without a peer gets a new empty list.
    void prepare(const std::shared_ptr<TL_conversation>& dialog, std::function<void()> completion);
    // Opens the window on the item (placed in the current list), or on the list for none.
    void show(const OVPreviewItemPtr& item);
    void nextItem();
    void prevItem();
    OVPreviewItemPtr currentItem() const;
    size_t count() const { return items_->size(); }
    bool isOpened() const;
    void close();
    void deleteItem(const OVPreviewItemPtr& item);
    void addItem(const std::filesystem::path& path);
    // Appends a video item for a file of that path.
    void addVideo(const std::filesystem::path& path);
    void removeAllObjects();
    void reloadData(int index);
    void refreshCurrentPreviewItem();

    virtual OVPreviewItemPtr convert(const PreviewObject& object) const;
    static bool isExist(const OVPreviewItemPtr& item, const ItemList& list);
    SharedList media(int64_t peerId);
    virtual bool initialized(int64_t peerId) const;
    virtual bool remoteLoad(const std::shared_ptr<TL_conversation>&) const { return false; }
    virtual void saveItem(const OVPreviewItemPtr&) {}
    // The MEDIA_RECEIVE observer.
    void didAddMedia(const PreviewObject& object);

    // Copy: the current item's file on the pasteboard when its kind allows it.
    bool canCopyCurrentItem() const;
    // Save: the save panel as a sheet on the window, proposing the item's name.
    void performSave();
    // Save to Downloads: the item's file under its bare name; never replaces a
    // file and refuses names that are no bare file names. The path written, or none.
    std::optional<std::filesystem::path> performSaveToDownloads();
    // Show in folder: the file of the item at the window's current index shown
    // in the desktop's file manager (its folder opened without a session bus).
    // False for an item without a file, or when the desktop could not be asked.
    bool showInFinder();
    // Copies `from` to `to` unless `to` exists (an existing file is never replaced).
    static bool copyWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

    // The context menu's entries, as the window shows them.
    plat::MenuPtr contextMenu();
    // Whether the menu offers Forward and Delete (the conversation viewer only).
    virtual bool offersMessageActions() const { return true; }

    // Links to the conversation screen for Forward and Delete of the current item.
    std::function<void(const OVPreviewItemPtr&)> forwardItem, deleteMessageOfItem;

    const ItemList& items() const { return *items_; }
    const SharedList& itemList() const { return items_; }
    int currentItemPosition() const { return currentItemPosition_; }
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }

    // PreviewPanelDataSource / PreviewPanelDelegate
    int numberOfPreviewItems() override { return static_cast<int>(items_->size()); }
    plat::PreviewPanelItem previewItemAt(int index) override;
    void nextItemCheck() override;
    void prevItemCheck() override;
    plat::MenuPtr previewAreaMenu() override { return contextMenu(); }
    void copy() override;
    void save() override { performSave(); }
    void showInFolder() override { showInFinder(); }

protected:
    plat::PreviewPanel& panel() const;
    static int32_t peerIdOf(const TL_conversation& dialog);

    SharedList items_ = std::make_shared<ItemList>();
    int currentItemPosition_ = 0;
    std::shared_ptr<TL_conversation> dialog_;
    std::map<int64_t, bool> listCacheHash_;
    std::map<int64_t, SharedList> cachedMedia_;
    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
    static inline Storage* store_ = nullptr;

private:
    static inline OVMediaController* current_ = nullptr;
};

}  // namespace lumoro
