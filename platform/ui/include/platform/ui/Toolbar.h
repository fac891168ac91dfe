#pragma once
// A window's toolbar: a strip of items between the menu bar and the content,
// built by a delegate from item identifiers. An item shows an image (a
// button sending its action) or a view of its own; the toolbar itself makes
// the space, flexible-space and separator items. The content keeps its size
// when a toolbar is attached: the window grows by the strip.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace plat {

class Toolbar;
class Window;

// The identifiers of the items every toolbar makes itself.
extern const char* const kToolbarSpaceItemIdentifier;
extern const char* const kToolbarFlexibleSpaceItemIdentifier;
extern const char* const kToolbarSeparatorItemIdentifier;

class ToolbarItem {
public:
    using Action = std::function<void(ToolbarItem& sender)>;

    explicit ToolbarItem(std::string identifier) : identifier_(std::move(identifier)) {}
    virtual ~ToolbarItem() = default;

    const std::string& itemIdentifier() const { return identifier_; }
    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    const std::string& paletteLabel() const { return paletteLabel_; }
    void setPaletteLabel(std::string label) { paletteLabel_ = std::move(label); }
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string tip) { toolTip_ = std::move(tip); }
    const ImagePtr& image() const { return image_; }
    // The item's button on the bar draws the new image at once.
    void setImage(ImagePtr image);
    // An item with a view shows it instead of an image button.
    const ViewPtr& view() const { return view_; }
    void setView(ViewPtr view) { view_ = std::move(view); }
    Size minSize() const { return minSize_; }
    void setMinSize(Size size) { minSize_ = size; }
    Size maxSize() const { return maxSize_; }
    void setMaxSize(Size size) { maxSize_ = size; }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    // What a click on the item's button does.
    void performAction();

    // The view standing for the item on the bar (made when it is inserted).
    const ViewPtr& barView() const { return barView_; }

private:
    friend class Toolbar;
    std::string identifier_;
    std::string label_;
    std::string paletteLabel_;
    std::string toolTip_;
    ImagePtr image_;
    ViewPtr view_;
    Size minSize_;
    Size maxSize_;
    Action action_;
    ViewPtr barView_;
};
using ToolbarItemPtr = std::shared_ptr<ToolbarItem>;

class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    virtual std::vector<std::string> toolbarAllowedItemIdentifiers(Toolbar& toolbar) = 0;
    virtual std::vector<std::string> toolbarDefaultItemIdentifiers(Toolbar& toolbar) = 0;
    // Identifiers of items that show a selected state; none by default.
    virtual std::vector<std::string> toolbarSelectableItemIdentifiers(Toolbar&) { return {}; }
    // A new item for the identifier, or none (the toolbar makes its own
    // space, flexible-space and separator items).
    virtual ToolbarItemPtr toolbarItemForItemIdentifier(Toolbar& toolbar, const std::string& identifier,
                                                        bool willBeInsertedIntoToolbar) = 0;
};

enum class ToolbarDisplayMode { Default, IconAndLabel, IconOnly, LabelOnly };

class Toolbar : public std::enable_shared_from_this<Toolbar> {
public:
    // The strip's height in points.
    static constexpr double kHeight = 40;
    // Width of an image item's button, of a space and of a separator.
    static constexpr double kImageItemWidth = 40;
    static constexpr double kSpaceWidth = 32;
    static constexpr double kSeparatorWidth = 12;
    static constexpr double kItemSpacing = 8;

    static std::shared_ptr<Toolbar> make(std::string identifier);
    ~Toolbar();
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    const std::string& identifier() const { return identifier_; }
    ToolbarDelegate* delegate() const { return delegate_; }
    // Builds the delegate's default items, in order (the delegate is not owned).
    void setDelegate(ToolbarDelegate* delegate);
    bool allowsUserCustomization() const { return allowsUserCustomization_; }
    void setAllowsUserCustomization(bool allows) { allowsUserCustomization_ = allows; }
    ToolbarDisplayMode displayMode() const { return displayMode_; }
    void setDisplayMode(ToolbarDisplayMode mode) { displayMode_ = mode; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    const std::vector<ToolbarItemPtr>& items() const { return items_; }
    // Asks the delegate (or makes a standard item) and inserts it at `index`
    // (clamped to the end); nothing when no item comes back.
    void insertItemWithItemIdentifier(const std::string& identifier, size_t index);
    // Nothing for an index past the end.
    void removeItemAtIndex(size_t index);
    // The position of the first item with the identifier, or none.
    std::optional<size_t> indexOfItemWithIdentifier(const std::string& identifier) const;

    // The strip (a view of kHeight points; the window places it).
    const ViewPtr& barView() const { return bar_; }
    // Lays the items out left to right over `width` points.
    void layout(double width);

    // Attaches the toolbar to the window (none detaches it).
    static void setWindowToolbar(Window& window, std::shared_ptr<Toolbar> toolbar);
    static std::shared_ptr<Toolbar> windowToolbar(const Window& window);

private:
    explicit Toolbar(std::string identifier);
    ToolbarItemPtr makeItem(const std::string& identifier);
    void placeOnBar(ToolbarItem& item);

    std::string identifier_;
    ToolbarDelegate* delegate_ = nullptr;
    bool allowsUserCustomization_ = false;
    ToolbarDisplayMode displayMode_ = ToolbarDisplayMode::Default;
    bool visible_ = true;
    std::vector<ToolbarItemPtr> items_;
    ViewPtr bar_;
};

}  // namespace plat
