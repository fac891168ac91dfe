/*
 * Keeps a row of items on a strip above a window's content. Identifiers from the delegate become
 * items in items_, placeOnBar gives each one a view on the bar, and layout sets the frames from
 * left to right. Insertion and removal lay out again with the bar's present width. The free
 * functions at the end work on the toolbar held in the window's backend: they size its bar, hand
 * out its view or detach it. A change of toolbar detaches the old one first, then parents the new
 * bar's widget to the window's.
 */
#include "platform/ui/Toolbar.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"

namespace plat {

const char* const kToolbarSpaceItemIdentifier = "NSToolbarSpaceItem";
const char* const kToolbarFlexibleSpaceItemIdentifier = "NSToolbarFlexibleSpaceItem";
const char* const kToolbarSeparatorItemIdentifier = "NSToolbarSeparatorItem";

namespace {

const Color kBarTop{0.93, 0.93, 0.93, 1};
const Color kBarLine{0.75, 0.75, 0.75, 1};

bool isStandard(const std::string& identifier) {
    return identifier == kToolbarSpaceItemIdentifier || identifier == kToolbarFlexibleSpaceItemIdentifier ||
           identifier == kToolbarSeparatorItemIdentifier;
}

class BarView : public View {
public:
    using View::View;
    void drawRect(const Rect&) override {
        auto* context = GraphicsContext::current();
        if (!context) return;
        context->fillRect(bounds(), kBarTop);
        // Half a unit in, the line's centre falls in the middle of a pixel row instead of on the
        // edge between two.
        context->strokeLine({0, 0.5}, {bounds().width(), 0.5}, kBarLine);
    }
};

class SeparatorView : public View {
public:
    using View::View;
    void drawRect(const Rect&) override {
        auto* context = GraphicsContext::current();
        if (!context) return;
        // Whole units plus a half keep the line crisp: widths 8 and 9 both give x = 4.5.
        const double x = std::floor(bounds().width() / 2) + 0.5;
        context->strokeLine({x, 6}, {x, bounds().height() - 6}, kBarLine);
    }
};

// An image item's button: the image centred, at most 32 points, a press
// darkens it, a release over it sends the item's action.
class ImageButtonView : public View {
public:
    // The item is held weakly because it already owns this view through barView_; a strong pointer
    // back would keep both alive for ever.
    ImageButtonView(Rect frame, std::weak_ptr<ToolbarItem> item) : View(frame), item_(std::move(item)) {}
    void drawRect(const Rect&) override {
        auto* context = GraphicsContext::current();
        auto item = item_.lock();
        if (!context || !item) return;
        if (pressed_) context->fillRoundedRect(bounds().insetBy(3, 3), 5, Color{0, 0, 0, 0.12});
        if (!item->image()) return;
        const Size size = item->image()->size();
        // The longer side decides: a 64 by 48 image gets scale 0.5 and shows as 32 by 24, while a
        // 16 by 16 one keeps its size. An image without size takes scale 1, which avoids dividing
        // by zero.
        const double side = std::min(32.0, std::max(size.width, size.height));
        const double scale = std::max(size.width, size.height) > 0 ? side / std::max(size.width, size.height) : 1;
        const Size shown{size.width * scale, size.height * scale};
        const Rect dest{std::round((bounds().width() - shown.width) / 2), std::round((bounds().height() - shown.height) / 2),
                        shown.width, shown.height};
        context->drawImage(*item->image(), dest);
    }
    // Tab reaches the button; Return or Space press it.
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& event) override {
        if (event.keyCode != KeyCode::Return && event.keyCode != KeyCode::Space) return View::keyDown(event);
        // The locked pointer keeps the item alive while its action runs, even if that action
        // removes it from the toolbar.
        if (auto item = item_.lock()) item->performAction();
    }
    void mouseDown(const Event&) override {
        pressed_ = true;
        setNeedsDisplay(true);
    }
    void mouseUp(const Event& event) override {
        // A null source view means window coordinates, which is how the event carries its
        // location. A press that ends outside the button only clears the highlight.
        const bool inside = bounds().contains(convertPoint(event.locationInWindow, nullptr));
        pressed_ = false;
        setNeedsDisplay(true);
        if (!inside) return;
        if (auto item = item_.lock()) item->performAction();
    }

private:
    std::weak_ptr<ToolbarItem> item_;
    bool pressed_ = false;
};

// The standard identifiers are tested before the item's view, so they keep their fixed widths. A
// flexible space counts as 0 here, because layout replaces that with its share of the free width.
double itemWidth(const ToolbarItem& item) {
    const std::string& id = item.itemIdentifier();
    if (id == kToolbarSpaceItemIdentifier) return Toolbar::kSpaceWidth;
    if (id == kToolbarSeparatorItemIdentifier) return Toolbar::kSeparatorWidth;
    if (id == kToolbarFlexibleSpaceItemIdentifier) return 0;
    if (item.view()) return item.minSize().width > 0 ? item.minSize().width : item.view()->frame().width();
    return Toolbar::kImageItemWidth;
}

double itemHeight(const ToolbarItem& item) {
    if (item.view()) return item.minSize().height > 0 ? item.minSize().height : item.view()->frame().height();
    return Toolbar::kHeight - 8;
}

}  // namespace

void ToolbarItem::setImage(ImagePtr image) {
    image_ = std::move(image);
    // Only a redraw is needed: an image item's width does not depend on its picture. Before
    // placeOnBar has run there is no view to redraw.
    if (barView_) barView_->setNeedsDisplay(true);
}

void ToolbarItem::performAction() {
    // Runs a copy, so an action that replaces the item's action does not destroy the function
    // being run.
    if (auto action = action_) action(*this);
}

// The bar starts with no width. Items inserted before it joins a window are laid out at width 0,
// and again once layoutWindowToolbar supplies the real one.
Toolbar::Toolbar(std::string identifier) : identifier_(std::move(identifier)), bar_(std::make_shared<BarView>(Rect(0, 0, 0, kHeight))) {}

Toolbar::~Toolbar() = default;

std::shared_ptr<Toolbar> Toolbar::make(std::string identifier) {
    return std::shared_ptr<Toolbar>(new Toolbar(std::move(identifier)));
}

void Toolbar::setDelegate(ToolbarDelegate* delegate) {
    // The bar's subview list holds these views too, so clearing items_ alone would leave them on
    // the bar.
    for (const auto& item : items_)
        if (item->barView_) item->barView_->removeFromSuperview();
    items_.clear();
    delegate_ = delegate;
    if (!delegate_) return;
    // Each identifier is appended at the present end, so one that yields no item leaves no gap. A
    // null delegate leaves the toolbar empty.
    for (const auto& identifier : delegate_->toolbarDefaultItemIdentifiers(*this))
        insertItemWithItemIdentifier(identifier, items_.size());
}

void Toolbar::setVisible(bool visible) {
    visible_ = visible;
    bar_->setHidden(!visible);
}

ToolbarItemPtr Toolbar::makeItem(const std::string& identifier) {
    ToolbarItemPtr item;
    // The delegate is asked first, even for the standard identifiers. Null comes back only for an
    // identifier that neither the delegate nor the standard set provides, and the insertion is
    // then dropped.
    if (delegate_) item = delegate_->toolbarItemForItemIdentifier(*this, identifier, true);
    if (!item && isStandard(identifier)) item = std::make_shared<ToolbarItem>(identifier);
    return item;
}

void Toolbar::placeOnBar(ToolbarItem& item) {
    // The item must already be in items_: the image button needs a weak pointer, which is taken
    // from the owning entry found there. Without that entry the item would get no view.
    const std::string& id = item.itemIdentifier();
    ViewPtr view;
    if (item.view()) view = item.view();
    else if (id == kToolbarSeparatorItemIdentifier) view = std::make_shared<SeparatorView>(Rect());
    else if (isStandard(id)) view = View::make();
    else {
        // The button reaches its item weakly: the toolbar owns both.
        for (const auto& owned : items_)
            if (owned.get() == &item) view = std::make_shared<ImageButtonView>(Rect(), std::weak_ptr<ToolbarItem>(owned));
    }
    if (!view) return;
    item.barView_ = view;
    if (!item.toolTip().empty() && view->backend().widget) view->backend().widget->setToolTip(QString::fromStdString(item.toolTip()));
    bar_->addSubview(view);
}

void Toolbar::insertItemWithItemIdentifier(const std::string& identifier, size_t index) {
    ToolbarItemPtr item = makeItem(identifier);
    if (!item) return;
    // An index past the end appends: 10 with three items becomes 3.
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    placeOnBar(*item);
    layout(bar_->frame().width());
}

void Toolbar::removeItemAtIndex(size_t index) {
    if (index >= items_.size()) return;
    // This copy keeps the item alive after the erase, as its view still has to leave the bar.
    ToolbarItemPtr item = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    if (item->barView_) item->barView_->removeFromSuperview();
    item->barView_.reset();
    layout(bar_->frame().width());
}

std::optional<size_t> Toolbar::indexOfItemWithIdentifier(const std::string& identifier) const {
    // The first match wins when an identifier, such as a space, occurs more than once.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->itemIdentifier() == identifier) return i;
    return std::nullopt;
}

void Toolbar::layout(double width) {
    // The first pass adds up the widths and the spacing around them, flexible spaces counting for
    // their spacing only. With a width of 600, a fixed sum of 400 and two flexible spaces, each
    // gets 100. If the items do not fit, the share is 0 and the row runs on past the right edge.
    double fixed = kItemSpacing;
    int flexible = 0;
    for (const auto& item : items_) {
        fixed += itemWidth(*item) + kItemSpacing;
        if (item->itemIdentifier() == kToolbarFlexibleSpaceItemIdentifier) ++flexible;
    }
    const double share = flexible ? std::max(0.0, width - fixed) / flexible : 0;
    double x = kItemSpacing;
    for (const auto& item : items_) {
        double w = itemWidth(*item);
        if (item->itemIdentifier() == kToolbarFlexibleSpaceItemIdentifier) w = share;
        const double h = isStandard(item->itemIdentifier()) ? kHeight : itemHeight(*item);
        if (item->barView_) item->barView_->setFrame(Rect(x, std::round((kHeight - h) / 2), w, h));
        x += w + kItemSpacing;
    }
    bar_->setNeedsDisplay(true);
}

// ---- the window's side ----

int Window::Backend::toolbarHeight() const {
    return toolbar && toolbar->isVisible() ? int(Toolbar::kHeight) : 0;
}

void layoutWindowToolbar(Window& window, int top, int contentHeight) {
    auto& b = window.backend();
    if (!b.toolbar) return;
    View& bar = *b.toolbar->barView();
    const int width = b.widget->width();
    // In window coordinates (y up from the content's bottom) the bar sits
    // right above the content.
    bar.backend().windowOffset = Point{0, double(contentHeight)};
    // The bar has a window but no superview, so setFrame leaves the widget's geometry alone and it
    // is set here. Here top counts down from the window widget's upper edge, unlike the y in the
    // frame below.
    bar.backend().widget->setGeometry(0, top, width, int(Toolbar::kHeight));
    // The frame comes before the item layout, because placing the items' widgets reads the bar's
    // bounds.
    bar.setFrame(Rect(0, contentHeight, width, Toolbar::kHeight));
    b.toolbar->layout(width);
}

View* windowToolbarView(Window& window) {
    auto& b = window.backend();
    return b.toolbar && b.toolbar->isVisible() ? b.toolbar->barView().get() : nullptr;
}

void detachWindowToolbar(Window& window) {
    auto& b = window.backend();
    if (!b.toolbar) return;
    View& old = *b.toolbar->barView();
    ViewWidget::setRootViewWindow(old, nullptr);
    // Without this the bar's widget would remain a child of the window's widget and be deleted
    // with it, though the toolbar may live on elsewhere.
    old.backend().widget->setParent(nullptr);
    old.backend().windowOffset = Point();
    // Comes last, since it may destroy the toolbar and with it the bar that old refers to.
    b.toolbar.reset();
}

void Toolbar::setWindowToolbar(Window& window, std::shared_ptr<Toolbar> toolbar) {
    auto& b = window.backend();
    // Content rectangle and limits are read before the toolbar changes, to be applied again once
    // the new one is in place.
    const Rect content = window.contentRect();
    const Size minimum = window.minSize();
    const Size maximum = window.maxSize();
    detachWindowToolbar(window);
    b.toolbar = std::move(toolbar);
    if (b.toolbar) {
        View& bar = *b.toolbar->barView();
        if (bar.superview()) bar.removeFromSuperview();
        bar.backend().widget->setParent(b.widget);
        // Qt hides a widget when its parent changes, so its visibility has to be set again.
        bar.backend().widget->setVisible(b.toolbar->isVisible());
        ViewWidget::setRootViewWindow(bar, &window);
    }
    // The content keeps its place and size; the strip goes above it. The
    // limits follow in an order that never lets the content change meanwhile
    // (a frame saver would keep the passing frame).
    window.setMaxSize(maximum);
    window.setContentRect(content);
    window.setMinSize(minimum);
    layoutWindowContent(window);
}

std::shared_ptr<Toolbar> Toolbar::windowToolbar(const Window& window) { return window.backend().toolbar; }

}  // namespace plat
