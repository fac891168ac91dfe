#pragma once
// The row of equal tab cells at the bottom of the left pane: each cell an
// icon above a title, the selected one in its selected look; a click selects
// a cell and tells the delegate. The cell of index 1 carries the unread
// badge. Subview i is the cell of tab i; a cell's first subview is its
// content (title label first, icon second), the badge its second.

#include <memory>
#include <optional>
#include <vector>

#include "app/ChatTabView.h"
#include "platform/ui/TextField.h"
#include "uikit/screens/OVSimpleTabViewController.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVTabViewDelegate {
public:
    virtual ~OVTabViewDelegate() = default;
    virtual void tabItemDidChanged(const OVTabItem& item, size_t index) = 0;
};

class OVTabViewController : public OVView {
public:
    static constexpr size_t kBadgeIndex = 1;

    explicit OVTabViewController(plat::Rect frame = {});
    void initialize() override;

    const std::vector<OVTabItem>& tabs() const { return tabs_; }
    void addTab(const OVTabItem& item);
    void insertTab(const OVTabItem& item, size_t index);
    void removeTabAtIndex(size_t index);
    // Rebuilds every cell in its normal look.
    void redraw();

    size_t selectedIndex() const { return selectedIndex_; }
    // Beyond the tabs: nothing. Otherwise selects and tells the delegate,
    // also when the index is the selected one.
    void setSelectedIndex(size_t index);
    // 0 hides the badge; below 1000 "%d"; else the short form ("1K").
    void setUnreadCount(int count);

    // Not owned: the pane that owns the strip.
    OVTabViewDelegate* delegate() const { return delegate_; }
    void setDelegate(OVTabViewDelegate* delegate) { delegate_ = delegate; }
    std::optional<plat::Color> topBorderColor() const { return topBorderColor_; }
    void setTopBorderColor(std::optional<plat::Color> color);
    unsigned borderWidth() const { return borderWidth_; }
    void setBorderWidth(unsigned width);
    const std::shared_ptr<ChatTabView>& chatTabView() const { return chatTabView_; }

    void setFrame(const plat::Rect& frame) override;
    void mouseDown(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;
    // From the keyboard: the left and right arrows move a mark (a ring round
    // a cell, from the selected one on), Return or Space select its tab.
    bool acceptsFirstResponder() const override { return !tabs_.empty(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const plat::Event& e) override;
    // The marked cell while the strip holds the keyboard, else none.
    std::optional<size_t> markedIndex() const;

    // A cell's icon and label, for the looks.
    plat::ImageView* iconOf(size_t index) const;
    plat::TextField* labelOf(size_t index) const;

private:
    void applyLook(size_t index, bool selected);
    void placeBadge(plat::View& cell);

    std::vector<OVTabItem> tabs_;
    size_t selectedIndex_ = 0;
    size_t markedIndex_ = 0;
    bool hasKeyboard_ = false;
    OVTabViewDelegate* delegate_ = nullptr;
    std::optional<plat::Color> topBorderColor_;
    unsigned borderWidth_ = 1;
    std::shared_ptr<ChatTabView> chatTabView_;
};

}  // namespace lumoro
