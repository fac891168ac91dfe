/*
 * Draws a row of equally wide tabs, each with an icon above a title, and one of them with an
 * unread badge. Changing the tab list rebuilds all cells through redraw, while selecting a tab
 * merely repaints the old and the new cell through applyLook and tells the delegate. Cells are
 * found by position, so the subviews must keep the order of tabs_. The keyboard moves a separate
 * mark, which becomes the selection on Return or Space.
 */
#include "app/OVTabViewController.h"

#include <cmath>

#include "foundation/PrettyNumber.h"
#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/FocusRingView.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

constexpr double kIconLift = 5;
constexpr double kLabelY = 5;
constexpr double kBadgeOffsetX = 15;
constexpr double kBadgeTopGap = 3;

// The content must be the cell's first subview; the badge is added after it for that reason.
plat::View* contentOf(const plat::View& cell) {
    return cell.subviews().empty() ? nullptr : cell.subviews()[0].get();
}

}  // namespace

OVTabViewController::OVTabViewController(plat::Rect frame) : OVView(frame) {}

void OVTabViewController::initialize() {
    borderWidth_ = 1;
    tabs_.clear();
    setSelectedIndex(0);
}

void OVTabViewController::addTab(const OVTabItem& item) {
    tabs_.push_back(item);
    redraw();
}

void OVTabViewController::insertTab(const OVTabItem& item, size_t index) {
    // An index past the end is cut to the size, so the tab is appended.
    tabs_.insert(tabs_.begin() + std::min(index, tabs_.size()), item);
    redraw();
}

void OVTabViewController::removeTabAtIndex(size_t index) {
    if (index >= tabs_.size()) return;
    tabs_.erase(tabs_.begin() + index);
    redraw();
}

// Builds the cells in their unselected look, so setSelectedIndex has to follow for a tab to appear
// selected.
void OVTabViewController::redraw() {
    // Loops over a copy, because removing a cell changes the list of subviews being walked.
    for (const auto& cell : std::vector<plat::ViewPtr>(subviews())) cell->removeFromSuperview();
    if (tabs_.empty()) return;
    const plat::Rect box = bounds();
    // Whole points keep the cells on sharp edges: 310 points for 4 tabs give 77 each, and the last
    // 2 points on the right stay empty. The early return above rules out a division by zero.
    const double cellWidth = std::floor(double(int64_t(box.width()) / int64_t(tabs_.size())));
    const double cellHeight = std::floor(box.height());
    double x = 0;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const OVTabItem& item = tabs_[i];
        auto cell = OVView::make(plat::Rect(x, 0, cellWidth, cellHeight));
        cell->setWantsLayer(true);
        cell->setAutoresizesSubviews(true);
        cell->setAutoresizingMask(plat::Autoresizing::MinXMargin | plat::Autoresizing::WidthSizable |
                                  plat::Autoresizing::MaxXMargin);
        auto content = plat::View::make(cell->bounds());
        content->setWantsLayer(true);
        const plat::Size iconSize = item.image ? item.image->size() : plat::Size{};
        auto icon = std::make_shared<plat::ImageView>(plat::Rect(0, 0, iconSize.width, iconSize.height));
        icon->setImage(item.image);
        auto label = OVTextField::defaultTextField();
        label->setBezeled(false);
        label->setFont(plat::Font::named("HelveticaNeue", 12));
        if (item.textColor) label->setTextColor(*item.textColor);
        label->setAlignment(plat::TextAlignment::Center);
        label->setStringValue(item.title);
        label->sizeToFit();
        // The order matters: labelOf reads subview 0 and iconOf subview 1.
        content->addSubview(label);
        content->addSubview(icon);
        // The content is as wide as the wider of its two parts, so icon and title can both be
        // centred in it.
        content->setFrameSize({std::max(icon->frame().width(), label->frame().width()), content->frame().height()});
        setCenterByView(*icon, content.get());
        icon->setFrameOrigin({icon->frame().minX(), icon->frame().minY() + kIconLift});
        setCenterByView(*label, content.get());
        label->setFrameOrigin({label->frame().minX(), kLabelY});
        setCenterByView(*content, cell.get());
        cell->addSubview(content);
        if (i == kBadgeIndex) {
            if (!chatTabView_) chatTabView_ = OVView::make<ChatTabView>();
            // A redraw leaves this text on the badge, so the real count has to be set again with
            // setUnreadCount.
            chatTabView_->setUnreadCount("100");
            setCenterByView(*chatTabView_, cell.get());
            placeBadge(*cell);
            cell->addSubview(chatTabView_);
        }
        addSubview(cell);
        x += cellWidth;
    }
}

// Ties the badge to the content's left edge and the cell's top: in a cell 50 high, a badge 18 high
// gets y = 50 - 18 - 3 = 29. It has to run again whenever the content moves.
void OVTabViewController::placeBadge(plat::View& cell) {
    const plat::View* content = contentOf(cell);
    if (!content || !chatTabView_) return;
    chatTabView_->setFrameOrigin({content->frame().minX() + kBadgeOffsetX,
                                  cell.frame().height() - chatTabView_->frame().height() - kBadgeTopGap});
}

plat::ImageView* OVTabViewController::iconOf(size_t index) const {
    if (index >= subviews().size()) return nullptr;
    const plat::View* content = contentOf(*subviews()[index]);
    if (!content || content->subviews().size() < 2) return nullptr;
    return dynamic_cast<plat::ImageView*>(content->subviews()[1].get());
}

plat::TextField* OVTabViewController::labelOf(size_t index) const {
    if (index >= subviews().size()) return nullptr;
    const plat::View* content = contentOf(*subviews()[index]);
    if (!content || content->subviews().empty()) return nullptr;
    return dynamic_cast<plat::TextField*>(content->subviews()[0].get());
}

void OVTabViewController::applyLook(size_t index, bool selected) {
    if (index >= tabs_.size()) return;
    const OVTabItem& item = tabs_[index];
    if (plat::ImageView* icon = iconOf(index)) icon->setImage(selected ? item.selectedImage : item.image);
    const std::optional<plat::Color>& color = selected ? item.selectedTextColor : item.textColor;
    // Without a colour for the new state the label keeps the one it has, whereas the image is
    // replaced in either case.
    if (plat::TextField* label = labelOf(index); label && color) label->setTextColor(*color);
}

void OVTabViewController::setSelectedIndex(size_t index) {
    if (index >= tabs_.size()) return;
    // The old tab is reset before the new one is marked; in the other order, choosing the selected
    // tab again would leave it looking unselected. The delegate hears of such a repeat too.
    applyLook(selectedIndex_, false);
    selectedIndex_ = index;
    applyLook(index, true);
    if (delegate_) delegate_->tabItemDidChanged(tabs_[index], index);
}

void OVTabViewController::setUnreadCount(int count) {
    if (!chatTabView_) return;
    chatTabView_->setHidden(count == 0);
    // 999 is written out in full, and from 1000 on prettyNumber shortens the text.
    const std::string text = count < 1000 ? std::to_string(count) : prettyNumber(uint64_t(count));
    chatTabView_->setUnreadCount(text);
}

void OVTabViewController::setTopBorderColor(std::optional<plat::Color> color) {
    topBorderColor_ = color;
    setNeedsDisplay(true);
}

void OVTabViewController::setBorderWidth(unsigned width) {
    borderWidth_ = width;
    setNeedsDisplay(true);
}

void OVTabViewController::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    // The cells aren't rebuilt on a resize; their contents are centred again and the badge is
    // placed anew from the content's new position.
    for (size_t i = 0; i < subviews().size(); ++i) {
        plat::View& cell = *subviews()[i];
        if (plat::View* content = contentOf(cell)) setCenterByView(*content, &cell);
        if (i == kBadgeIndex) placeBadge(cell);
    }
}

void OVTabViewController::mouseDown(const plat::Event& e) {
    const plat::Point p = convertPointFromWindow(e.locationInWindow);
    // The first cell under the pointer wins, and a click beside the cells selects nothing.
    for (size_t i = 0; i < subviews().size(); ++i) {
        if (subviews()[i]->hitTest(p)) {
            setSelectedIndex(i);
            return;
        }
    }
}

bool OVTabViewController::becomeFirstResponder() {
    hasKeyboard_ = true;
    // The mark starts at the selected tab each time the keyboard arrives, whatever it was left at
    // before.
    markedIndex_ = selectedIndex_;
    setNeedsDisplay(true);
    return true;
}

bool OVTabViewController::resignFirstResponder() {
    hasKeyboard_ = false;
    setNeedsDisplay(true);
    return true;
}

std::optional<size_t> OVTabViewController::markedIndex() const {
    if (!hasKeyboard_ || markedIndex_ >= tabs_.size()) return std::nullopt;
    return markedIndex_;
}

void OVTabViewController::keyDown(const plat::Event& e) {
    using namespace plat::KeyCode;
    const bool moves = e.keyCode == LeftArrow || e.keyCode == RightArrow;
    // Other keys, and all keys while there are no tabs, go to the base class.
    if (tabs_.empty() || (!moves && e.keyCode != Return && e.keyCode != Space)) return OVView::keyDown(e);
    if (markedIndex_ >= tabs_.size()) markedIndex_ = selectedIndex_;
    if (!moves) {
        LUM_LOG_INFO("the tab strip selects %s from the keyboard", tabs_[markedIndex_].title.c_str());
        setSelectedIndex(markedIndex_);
        return;
    }
    // The mark stops at both ends and doesn't wrap round. Moving it leaves the selection and the
    // delegate untouched.
    if (e.keyCode == LeftArrow && markedIndex_ > 0) --markedIndex_;
    else if (e.keyCode == RightArrow && markedIndex_ + 1 < tabs_.size()) ++markedIndex_;
    setNeedsDisplay(true);
    LUM_LOG_INFO("the tab strip's mark is at %s", tabs_[markedIndex_].title.c_str());
}

void OVTabViewController::drawRect(const plat::Rect& dirty) {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    if (backgroundColor()) context->fillRect(dirty, *backgroundColor());
    if (topBorderColor_) {
        const double width = borderWidth_;
        // The line hangs down from the top edge, as y grows upwards here: at height 50 and width 1
        // it covers 49 to 50.
        context->fillRect({0, frame().height() - width, frame().width(), width}, *topBorderColor_);
    }
    // The mark, in the ring's look, under the cell's icon and title.
    if (const auto marked = markedIndex(); marked && *marked < subviews().size())
        context->strokeRect(subviews()[*marked]->frame().insetBy(FocusRingView::kWidth / 2, FocusRingView::kWidth / 2),
                            FocusRingView::kColor, FocusRingView::kWidth);
}

}  // namespace lumoro
