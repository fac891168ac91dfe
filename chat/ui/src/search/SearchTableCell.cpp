/*
 * Draws the rows of the search list: results, section headers, the "more" button and the loading
 * spinner. A cell makes its fields once in initialize, and redrawRow fills them from whatever item
 * the row holds at that moment, so a cell used again for another item must have its picture,
 * status source and date visibility set anew. The result cell keeps its three text fields out of
 * the view tree and draws them itself in drawRect, which is why setFrame has to move and resize
 * them by hand. Pictures arrive later and are taken only if the item is still the one shown.
 */
#include "chat/ui/search/SearchTableCell.h"

#include <cmath>

#include "SearchTitleSources.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/ui/messagelist/OVStatusTextField.h"
#include "chat/ui/search/SearchItem.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/StringUtils.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Spinner.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/text/OVNameTextField.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

// The result cell's texts start at x 66, clear of this square, which ends at x 60.
const plat::Rect kAvatarFrame{10, 8, 50, 50};

plat::Color cellColor(int value) { return plat::Color::rgb255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

std::shared_ptr<OVTextField> label(plat::Rect frame, const plat::Font& font) {
    auto field = std::make_shared<OVTextField>(frame);
    field->setEditable(false);
    field->setSelectable(false);
    field->setBordered(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setFont(font);
    return field;
}

// Fitted, centred in `bounds` both ways and raised by 2.
void centre(plat::View& view, const plat::Rect& bounds) {
    // The fitted size is what gets centred, so the text must be set before this is called. A view
    // fitted to 50 by 16 in bounds of 200 by 20 lands at x 75, y 4.
    view.sizeToFit();
    const plat::Size size = view.frame().size;
    view.setFrameOrigin({std::round((bounds.width() - size.width) / 2), std::round((bounds.height() - size.height) / 2) + 2});
}

std::string cellTextWithFirstReplaced(std::string format, const std::string& placeholder, const std::string& value) {
    const size_t at = format.find(placeholder);
    if (at != std::string::npos) format.replace(at, placeholder.size(), value);
    return format;
}

// Read from the bundle once and drawn once at the avatar's size and the
// screen's density: every row shows it until its own picture comes, copied
// pixel for pixel rather than scaled at each drawing.
const plat::ImagePtr& contactIcon() {
    // A missing bundle picture is remembered as null too; drawRect then leaves the avatar's place
    // empty.
    static const plat::ImagePtr icon = [] {
        plat::ImagePtr bundled = imageNamed("contact_icon");
        if (!bundled) return bundled;
        auto sized = plat::Image::make(kAvatarFrame.size, plat::mainScreenBackingScale());
        plat::GraphicsContext context(*sized);
        bundled->drawInRect(context, {{0, 0}, kAvatarFrame.size});
        return sized;
    }();
    return icon;
}

}  // namespace

// ---- Result ----

// The three texts are drawn by the cell itself (`drawRect`), not placed as
// views: a list shows many rows, and each view placed costs a window-system
// widget drawn on its own. They keep their frames as if placed: the title
// and the status line follow the cell's width, the date its right edge.
void SearchTableCell::initialize() {
    using namespace plat::Autoresizing;
    OVRowView::initialize();
    title_ = OVNameTextField::make(plat::Rect{66, 33, 200, 20});
    title_->setBordered(false);
    title_->setBezeled(false);
    title_->setDrawsBackground(false);
    title_->setAutoresizingMask(WidthSizable);
    status_ = OVStatusTextField::make({66, 14, 200, 20});
    status_->setBezeled(false);
    status_->setFont(plat::Font::named("HelveticaNeue", 13));
    status_->setSelector(OVStatusTextField::Selector::statusForSearchTableView);
    status_->setAutoresizingMask(WidthSizable);
    date_ = label({0, 34, 0, 0}, SearchItem::dateFont());
    date_->setAutoresizingMask(MinXMargin);
    // The date stays hidden until redrawRow meets a message row, and is hidden again for a user
    // row.
    date_->setHidden(true);
}

// Null when the row holds another kind of item or none, so callers check it.
std::shared_ptr<SearchItem> SearchTableCell::searchItem() const { return std::dynamic_pointer_cast<SearchItem>(rowItem()); }

// Number 1001 with extension 204 reads "1001 Ext:204"; an absent or empty extension leaves the
// number alone.
std::string SearchTableCell::userStatusText(const lumDirectoryUser& user) {
    if (user.ext && !user.ext->empty()) return user.lumUserId() + " Ext:" + *user.ext;
    return user.lumUserId();
}

void SearchTableCell::checkSelected(bool selected) {
    title_->setSelected(selected);
    status_->setSelected(selected);
    // The date's selection is set on the item's own text rather than on the field. A user row has
    // no date text, so nothing is done for it.
    if (auto item = searchItem())
        if (const auto& date = item->dateText()) date->setSelected(selected);
}

void SearchTableCell::setFrame(const plat::Rect& frame) {
    // Taken before the base class stores the new frame, after which the old width would be gone.
    const double widthChange = frame.size.width - this->frame().size.width;
    OVRowView::setFrame(frame);
    // The fields exist only after initialize, and a frame may be set before that.
    if (!status_) return;
    // The title and the date move by the difference, while the status line is sized from the whole
    // width. From 300 to 340 the title grows by 40, the date shifts right by 40 and the status
    // line becomes 230 wide.
    if (widthChange != 0) {
        const plat::Rect title = title_->frame();
        title_->setFrameSize({std::max(0.0, title.size.width + widthChange), title.size.height});
        date_->setFrameOrigin({date_->frame().minX() + widthChange, date_->frame().minY()});
    }
    status_->setFrameSize({std::max(0.0, frame.size.width - 110), status_->frame().size.height});
}

// Clears the user and the chat first, so the status field no longer has the previous row's source
// beside the ready text.
void SearchTableCell::showReadyStatus(const plat::AttributedString& text) {
    status_->setUser(nullptr);
    status_->setChat(nullptr);
    status_->setAttributedStringValue(text);
}

// The item's user's picture, once it is read; the generic one until then.
void SearchTableCell::askAvatar(const std::shared_ptr<SearchItem>& item) {
    // Set before anything is asked, so a reused cell does not go on showing the previous row's
    // picture while the new one is read.
    avatar_ = contactIcon();
    if (!item->lumUser) return;
    // Both are held weakly, so a picture still being read keeps neither a discarded cell nor an
    // old result alive. shared_from_this needs the cell to be owned by a shared pointer.
    std::weak_ptr<SearchTableCell> weakCell = std::static_pointer_cast<SearchTableCell>(shared_from_this());
    std::weak_ptr<SearchItem> weakItem = item;
    item->lumUser->getHeadImage([weakCell, weakItem](plat::ImagePtr image) {
        // The comparison and the change to the cell run on the main queue, whichever thread hands
        // over the picture.
        plat::dispatchMain([weakCell, weakItem, image] {
            auto cell = weakCell.lock();
            auto wanted = weakItem.lock();
            // Only the cell that still shows this item takes the picture.
            if (!cell || !wanted || cell->searchItem() != wanted) return;
            // A null picture brings the generic icon back. The cell paints the avatar itself, so
            // it has to ask for a redraw.
            cell->avatar_ = image ? OVImageUtils::roundedImageNew(image, kAvatarFrame.size) : contactIcon();
            cell->setNeedsDisplay(true);
        });
    });
}

void SearchTableCell::showUser(const std::shared_ptr<SearchItem>& item) {
    const auto& user = item->lumUser;
    // Covers the two early returns below, which never reach askAvatar.
    avatar_ = contactIcon();
    if (item->chat) {
        status_->setChat(item->chat);
        return;
    }
    if (!user) {
        showReadyStatus(plat::AttributedString());
        return;
    }
    askAvatar(item);
    OVMutableAttributedString text;
    const auto range = text.appendString(userStatusText(*user), OVNameTextField::nameBlue());
    text.setSelectionColor(plat::Color::rgb(1, 1, 1), OVNameTextField::nameBlue());
    text.setFont(plat::Font::named("Helvetica", 14), range);
    showReadyStatus(text);
}

// A chat-store conversation is named by its group chat, its secret chat's
// other party or its broadcast list; anything else, or one the caches no
// longer hold, by `name`.
void SearchTableCell::showTitle(const SearchItem& item, const std::string& name) {
    if (item.dialogType == dialog_type::kChat && item.chat) title_->setChat(searchTitleOf(item.chat));
    else if (item.dialogType == dialog_type::kSecret && item.user) title_->setUser(searchSecretTitleOf(item.user), true);
    else if (item.dialogType == dialog_type::kBroadcast && item.broadcast) title_->setBroadcast(searchTitleOf(item.broadcast));
    else title_->setName(name);
}

void SearchTableCell::redrawRow() {
    OVRowView::redrawRow();
    auto item = searchItem();
    if (!item) return;
    const double width = bounds().width();
    std::string name = item->lumUser ? trim(item->lumUser->getName()) : std::string();
    // A message row names its chat or the other party as it was made.
    if (item->type == SearchItem::MessageResult && item->title && item->title->length() > 0) name = trim(item->title->utf8());
    showTitle(*item, name);
    // Fitting gives the title its height; the width it finds is replaced in both branches below.
    title_->sizeToFit();
    if (item->type == SearchItem::MessageResult) {
        showReadyStatus(*item->statusText());
        if (const auto& date = item->dateText()) date_->setAttributedStringValue(*date);
        // A width of 0 means not yet measured. The size is kept on the item, so showing the row
        // again, even in another cell, needs no second measuring.
        if (item->dateSize.width == 0) {
            date_->sizeToFit();
            item->dateSize = date_->frame().size;
        }
        date_->setFrameSize(item->dateSize);
        date_->setHidden(false);
        // The title gives way to the date: in a row 300 wide with a date 40 wide, the title gets
        // 185 and the date starts at 250.
        title_->setFrameSize({std::max(0.0, width - item->dateSize.width - 75), title_->frame().size.height});
        date_->setFrameOrigin({width - item->dateSize.width - 10, 34});
        // A message found in a one-to-one conversation shows its party's picture.
        askAvatar(item);
    } else {
        showUser(item);
        title_->setFrameSize({std::max(0.0, width - 75), title_->frame().size.height});
        date_->setHidden(true);
    }
    setNeedsDisplay(true);
}

// Painted back to front: background, picture, then the three fields. A selected row is filled to
// its full width, a plain one leaves the last 2 units at the right uncovered, and a hovered one
// gets no fill here.
void SearchTableCell::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect all = bounds();
    if (isSelected()) context->fillRect(all, cellColor(0x5085BD));
    else if (!isHover()) context->fillRect({0, 0, all.width() - 2, all.height()}, plat::Color::rgb(1, 1, 1));
    if (avatar_) context->drawImage(*avatar_, kAvatarFrame);
    for (plat::View* field : {static_cast<plat::View*>(title_.get()), static_cast<plat::View*>(status_.get()),
                              static_cast<plat::View*>(date_.get())})
        drawHeldView(*context, *field);
}

// ---- Section header ----

void SearchSeparatorTableCell::initialize() {
    using namespace plat::Autoresizing;
    OVRowView::initialize();
    text_ = label({15, 4, 100, 20}, plat::Font::named("HelveticaNeue", 13));
    text_->setTextColor(cellColor(0x9B9B9B));
    text_->setAutoresizingMask(MinXMargin | MaxXMargin);
    addSubview(text_);
}

void SearchSeparatorTableCell::redrawRow() {
    auto item = std::dynamic_pointer_cast<SearchSeparatorItem>(rowItem());
    if (!item) return;
    // A count of -1 stands for a search still running. Otherwise 1 takes the singular name, and 0
    // or 5 the plural.
    if (item->itemCount == -1) text_->setStringValue(LocalizedStringTable::lookup("Search.LoadingMessages"));
    else
        text_->setStringValue(std::to_string(item->itemCount) + " " +
                              (item->itemCount == 1 ? item->oneName : item->pluralName));
    // Centred after each change, since the fitted width depends on the text.
    centre(*text_, bounds());
}

void SearchSeparatorTableCell::drawRect(const plat::Rect& dirty) {
    // The base class draws first and the fill then covers all but the last 2 units at the right.
    OVRowView::drawRect(dirty);
    if (auto* context = plat::GraphicsContext::current())
        context->fillRect({0, 0, bounds().width() - 2, bounds().height()}, cellColor(0xF4F4F4));
}

// ---- More ----

void SearchLoadMoreCell::initialize() {
    using namespace plat::Autoresizing;
    OVRowView::initialize();
    loadMore_ = OVTextButton::make();
    loadMore_->setFont(plat::Font::named("HelveticaNeue", 13));
    loadMore_->setTextColor(cellColor(0x1D80CC));
    loadMore_->setAutoresizingMask(MinXMargin | MaxXMargin);
    // The item is looked up when the button is tapped, not when the cell is made, so a reused cell
    // runs the block of the row it shows now.
    loadMore_->setTapBlock([this] {
        if (auto item = std::dynamic_pointer_cast<SearchLoadMoreItem>(rowItem()); item && item->clickBlock)
            item->clickBlock();
    });
    addSubview(loadMore_);
}

void SearchLoadMoreCell::redrawRow() {
    OVRowView::redrawRow();
    auto item = std::dynamic_pointer_cast<SearchLoadMoreItem>(rowItem());
    if (!item) return;
    // The looked-up text carries %d where the number goes; without it the text is shown as it is.
    loadMore_->setStringValue(cellTextWithFirstReplaced(LocalizedStringTable::lookup("Search.More"), "%d", std::to_string(item->num)));
    centre(*loadMore_, bounds());
}

// ---- Loading ----

void SearchLoaderCell::initialize() {
    using namespace plat::Autoresizing;
    OVRowView::initialize();
    spinner_ = std::make_shared<plat::Spinner>();
    const plat::Rect all = bounds();
    // In a cell of 200 by 66 the spinner lands at x 93, y 26, as halves are rounded up. The four
    // flexible margins set next are there to keep it in the middle when the cell is resized.
    spinner_->setFrame({std::round((all.width() - 15) / 2), std::round((all.height() - 15) / 2), 15, 15});
    spinner_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    addSubview(spinner_);
    spinner_->startAnimation();
}

SearchLoaderCell::~SearchLoaderCell() {
    // The spinner is null if the cell goes away before initialize has run.
    if (spinner_) spinner_->stopAnimation();
}

}  // namespace lumoro
