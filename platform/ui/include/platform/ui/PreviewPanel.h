#pragma once
// The one shared preview window of the process: it shows the items of its
// data source one at a time (pictures through Qt's readers at the window's
// size, a PDF's first page, a picture the source hands in itself such as a
// video's first frame, or else the item's title), with previous and next
// buttons below. A single click in the preview area (not in its top 20-point
// band) and each click of a double click ask the delegate for the next item;
// a right click there asks it for a context menu. Cmd+C, Cmd+S, Cmd+Shift+R
// and the arrow keys go to the delegate as well. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"

namespace plat {

class Window;

struct PreviewPanelItem {
    std::optional<std::filesystem::path> path;  // none: an empty preview
    std::string title;
    // Shown instead of reading `path` when set (a video's first frame).
    ImagePtr picture;
};

class PreviewPanelDataSource {
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual int numberOfPreviewItems() = 0;
    virtual PreviewPanelItem previewItemAt(int index) = 0;
};

class PreviewPanelDelegate {
public:
    virtual ~PreviewPanelDelegate() = default;
    virtual void nextItemCheck() {}
    virtual void prevItemCheck() {}
    // A single click inside the preview area.
    virtual void previewAreaClicked() { nextItemCheck(); }
    // The menu of a right click inside the preview area, or none.
    virtual MenuPtr previewAreaMenu() { return nullptr; }
    virtual void copy() {}
    virtual void save() {}
    // Cmd+Shift+R: the item's file shown in the desktop's file manager.
    virtual void showInFolder() {}
};

// What the window shows now.
enum class PreviewShows { Nothing, Picture, Title };

class PreviewPanel {
public:
    static constexpr double kTopBand = 20;
    static constexpr double kButtonBarHeight = 44;

    static PreviewPanel& sharedPreviewPanel();
    static bool sharedPreviewPanelExists();

    // Takes control of the window: set by whoever hands it to a controller
    // (asked again by updateController()).
    void setControllerProvider(std::function<void(PreviewPanel&)> provider) { provider_ = std::move(provider); }
    void updateController();
    bool hasControllerProvider() const { return static_cast<bool>(provider_); }

    void setDataSource(PreviewPanelDataSource* source) { source_ = source; }
    void setDelegate(PreviewPanelDelegate* delegate) { delegate_ = delegate; }
    PreviewPanelDataSource* dataSource() const { return source_; }
    PreviewPanelDelegate* delegate() const { return delegate_; }

    bool isVisible() const;
    // Asks the controller provider, then shows the window at the current index.
    void makeKeyAndOrderFront();
    void orderOut();

    int currentPreviewItemIndex() const { return index_; }
    // Shows the item at `index` (kept inside the list).
    void setCurrentPreviewItemIndex(int index);
    // Asks the data source for the current item again.
    void refreshCurrentPreviewItem();
    void reloadData() { refreshCurrentPreviewItem(); }

    // The preview area in the content's top-left coordinates.
    Rect previewArea() const;
    // Whether a point of the content (top-left coordinates) counts as a click
    // on the picture: inside the area and below its top band.
    bool isInPreviewArea(Point topLeft) const;
    // The window's own handling of a press at a content point (top-left
    // coordinates) with the platform's click count: the mouse path and tests.
    void mouseDownAt(Point topLeft, int clickCount);
    void rightMouseDownAt(Point topLeft);

    Window& window();
    PreviewShows shows() const { return shows_; }
    // The picture shown (scaled to the area), or none.
    const ImagePtr& shownPicture() const { return shown_; }
    const std::string& shownTitle() const { return shownTitle_; }
    // Grows by one each time an item is shown.
    int showCount() const { return showCount_; }

    // A picture of a file at most `fit` large (aspect kept): bitmaps read
    // scaled by Qt's readers, a PDF's first page; none when unreadable.
    static ImagePtr readPicture(const std::filesystem::path& path, Size fit);

    struct Impl;

private:
    PreviewPanel();
    void show(const PreviewPanelItem& item);

    std::function<void(PreviewPanel&)> provider_;
    PreviewPanelDataSource* source_ = nullptr;
    PreviewPanelDelegate* delegate_ = nullptr;
    int index_ = 0;
    PreviewShows shows_ = PreviewShows::Nothing;
    ImagePtr shown_;
    std::string shownTitle_;
    int showCount_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
