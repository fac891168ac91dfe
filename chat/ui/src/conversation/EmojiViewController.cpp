/*
 * Shows emoji in a grid with a bar of tabs, where tab 1 is the user's own list and the later tabs
 * are fixed categories. A tab click reaches bottomButtonClick, which sets currentTab_ and reloads
 * the table; numberOfRows and viewForRow then read the list that segment gives for that tab. A
 * click in the grid travels from EmojiButton through its cell to insertEmoji, which calls the
 * insertEmoji_ callback and moves the emoji to the front of the user's list. That list is saved at
 * once, and the grid is refreshed if tab 1 is open.
 */
#include "chat/ui/conversation/EmojiViewController.h"

#include <algorithm>
#include <cmath>

#include "chat/store/Storage.h"
#include "chat/ui/conversation/EmojiTables.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/NamedImages.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {

constexpr const char* kRowIdentifier = "smile";

// Runs of spaces and spaces at the ends give no empty entries: " a  b " becomes "a" and "b".
// Working by bytes is fine for UTF-8, since a space byte can't occur inside a longer character.
std::vector<std::string> splitOnSpaces(const char* text) {
    std::vector<std::string> entries;
    std::string entry;
    for (const char* at = text; *at; ++at) {
        if (*at == ' ') {
            if (!entry.empty()) entries.push_back(std::move(entry));
            // A moved-from string has no guaranteed content, so it is emptied before reuse.
            entry.clear();
        } else {
            entry += *at;
        }
    }
    if (!entry.empty()) entries.push_back(std::move(entry));
    return entries;
}

plat::ImagePtr tabImage(int32_t tab, bool highlighted) {
    static const NamedImageAccessor normal[] = {image_emojiContainer1, image_emojiContainer2, image_emojiContainer3,
                                                image_emojiContainer4, image_emojiContainer5, image_emojiContainer6};
    static const NamedImageAccessor lit[] = {image_emojiContainer1Highlighted, image_emojiContainer2Highlighted,
                                             image_emojiContainer3Highlighted, image_emojiContainer4Highlighted,
                                             image_emojiContainer5Highlighted, image_emojiContainer6Highlighted};
    // Tabs count from 1, so tab 1 reads element 0. There is no range check here; callers must pass
    // 1 to 6.
    return (highlighted ? lit : normal)[tab - 1]();
}

// A tab of the bar: its image, lit while selected, at alpha 0.7 otherwise.
class EmojiBottomButton : public OVView {
public:
    EmojiBottomButton(plat::Rect frame, int32_t index, std::function<void(int32_t)> click)
        : OVView(frame), index_(index), click_(std::move(click)) {}
    int32_t index() const { return index_; }
    void setSelected(bool selected) {
        selected_ = selected;
        setNeedsDisplay(true);
    }
    bool isSelected() const { return selected_; }
    // Switches on press, unlike the emoji buttons, which wait for the release.
    void mouseDown(const plat::Event&) override {
        if (click_) click_(index_);
    }
    void drawRect(const plat::Rect&) override {
        auto* context = plat::GraphicsContext::current();
        auto image = tabImage(index_, selected_);
        if (!context || !image) return;
        context->setAlpha(selected_ ? 1.0 : 0.7);
        context->drawImage(*image, bounds());
        // Put back so that later drawing in the same context isn't dimmed.
        context->setAlpha(1.0);
    }

private:
    int32_t index_;
    bool selected_ = false;
    std::function<void(int32_t)> click_;
};

}  // namespace

// ---- Grid rows ----

void EmojiButton::setTitle(std::string title) {
    title_ = std::move(title);
    setNeedsDisplay(true);
}

void EmojiButton::clearStates() {
    pressed_ = false;
    setNeedsDisplay(true);
}

void EmojiButton::mouseDown(const plat::Event&) {
    pressed_ = true;
    setNeedsDisplay(true);
}

void EmojiButton::mouseUp(const plat::Event& e) {
    // Releasing outside the button cancels the click, though the pressed look is cleared either
    // way.
    const bool inside = bounds().contains(convertPointFromWindow(e.locationInWindow));
    clearStates();
    if (inside) performClick();
}

void EmojiButton::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    if (pressed_) context->fillRoundedRect(bounds(), 6, plat::Color::rgb255(222, 222, 222));
    plat::TextAttributes attributes;
    attributes.font = plat::Font::named("Helvetica", 17);
    attributes.alignment = plat::TextAlignment::Center;
    context->drawText(title_, bounds().insetBy(0, 6), attributes);
}

void EmojiCellView::initialize() {
    setWantsLayer(true);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        auto button = OVView::make<EmojiButton>(plat::Rect{{kSlotSize * slot, 0}, {kSlotSize, kSlotSize}});
        EmojiButton* raw = button.get();
        // The raw pointer avoids a cycle: a shared one kept in the button's own action would hold
        // the button alive. The title is read at click time, so a reused cell inserts the emoji it
        // shows now.
        button->setAction([this, raw] {
            if (auto controller = controller_.lock()) controller->insertEmoji(raw->title());
        });
        addSubview(button);
        slots_.push_back(std::move(button));
    }
}

// A null emoji hides the slot, as in a last row that is not full. Clearing the pressed state first
// keeps a reused cell from showing an old press.
void EmojiCellView::setEmoji(const std::string* emoji, int32_t slot) {
    if (slot < 0 || slot >= kSlots) return;
    const auto& button = slots_[size_t(slot)];
    button->clearStates();
    button->setHidden(emoji == nullptr);
    if (emoji) button->setTitle(*emoji);
}

// ---- The picker ----

EmojiViewController::EmojiViewController(plat::Rect frame, Storage* storage)
    : OVViewController(frame), storage_(storage) {
    const auto& tables = emojiTables();
    // The parameter named storage hides the method, hence this->.
    const plat::Value saved = this->storage().emoji();
    // Anything but an array counts as no saved list, and entries that are empty or not strings are
    // skipped. If nothing remains, the first table supplies the starting list.
    if (saved.is_array())
        for (const auto& entry : saved)
            if (entry.is_string() && !entry.get<std::string>().empty()) userEmoji_.push_back(entry.get<std::string>());
    if (userEmoji_.empty()) userEmoji_ = splitOnSpaces(tables[0]);
    // Starts at 1 because table 0 is the user's default list, so table 1 lands in categories_[0],
    // which segment shows as tab 2.
    for (size_t tab = 1; tab < tables.size(); ++tab) categories_.push_back(splitOnSpaces(tables[tab]));
}

// A storage passed in is not owned and must outlive this controller.
Storage& EmojiViewController::storage() const { return storage_ ? *storage_ : Storage::manager(); }

std::shared_ptr<OVViewController> EmojiViewController::viewController() {
    return std::static_pointer_cast<OVViewController>(shared_from_this());
}

const std::vector<std::string>& EmojiViewController::segment(int32_t tab) const {
    // Static, because the method returns a reference that has to stay valid after the call.
    static const std::vector<std::string> none;
    if (tab == 1) return userEmoji_;
    if (tab < 2 || tab > kTabs) return none;
    return categories_[size_t(tab - 2)];
}

void EmojiViewController::loadView() {
    OVViewController::loadView();
    const auto& base = view();
    const plat::Rect b = base->bounds();
    bottomView_ = OVView::make<OVView>(plat::Rect{{0, 0}, {b.width(), kTabBarHeight}});
    // The view tree holds these click handlers, so a shared pointer in them would keep the
    // controller alive through its own view.
    std::weak_ptr<EmojiViewController> weak = std::static_pointer_cast<EmojiViewController>(shared_from_this());
    for (int32_t tab = 1; tab <= kTabs; ++tab) {
        auto image = tabImage(tab, false);
        const plat::Size size = image ? image->size() : plat::Size{30, 30};
        // Tabs are 38 apart: tab 1 starts at 18 and tab 2 at 56.
        auto button = OVView::make<EmojiBottomButton>(plat::Rect{{38.0 * tab - 20, 12}, size}, tab, [weak](int32_t index) {
            if (auto self = weak.lock()) self->bottomButtonClick(index);
        });
        bottomView_->addSubview(button);
    }
    base->addSubview(bottomView_);

    gridScroll_ = OVScrollView::make(plat::Rect{{6, kTabBarHeight}, {b.width() - 12, b.height() - kTabBarHeight - 4}});
    gridScroll_->setHasVerticalScroller(true);
    gridScroll_->setIsHideVerticalScroller(true);
    gridScroll_->setWantsLayer(true);
    tableView_ = std::make_shared<plat::TableView>(plat::Rect{{0, 0}, gridScroll_->frame().size});
    tableView_->setIntercellSpacing({0, 0});
    tableView_->setDataSource(this);
    gridScroll_->setDocumentView(tableView_);
    base->addSubview(gridScroll_);

    noRecentsTextField_ = OVTextField::defaultTextField();
    noRecentsTextField_->setStringValue(LocalizedStringTable::lookup("Emoji.NoRecents"));
    noRecentsTextField_->setFont(plat::Font::named("Helvetica-Light", 12));
    noRecentsTextField_->setTextColor(plat::Color::rgb255(174, 174, 174));
    noRecentsTextField_->sizeToFit();
    noRecentsTextField_->setHidden(true);
    using namespace plat::Autoresizing;
    noRecentsTextField_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    base->addSubview(noRecentsTextField_);
    // Comes last because it uses the bar, the grid and the label made above. With an empty user
    // list it opens the first category instead.
    bottomButtonClick(userEmoji_.empty() ? 2 : 1);
}

void EmojiViewController::bottomButtonClick(int32_t tab) {
    if (tab < 1 || tab > kTabs) return;
    // Called for its effect: the bar, grid and label used below exist once the view is loaded.
    view();
    currentTab_ = tab;
    for (const auto& subview : bottomView_->subviews())
        if (auto* button = dynamic_cast<EmojiBottomButton*>(subview.get())) button->setSelected(button->index() == tab);
    gridScroll_->setHidden(false);
    noRecentsTextField_->setHidden(true);
    // The row count depends on currentTab_, which is why that is set earlier.
    if (tab == 1 && numberOfRows(*tableView_) == 0) {
        noRecentsTextField_->setHidden(false);
        const plat::Rect b = view()->bounds();
        const plat::Size size = noRecentsTextField_->frame().size;
        noRecentsTextField_->setFrameOrigin(
            {std::round((b.width() - size.width) / 2), std::round((b.height() - size.height) / 2) + 2});
        gridScroll_->setHidden(true);
    }
    tableView_->reloadData();
    gridScroll_->scrollToPoint({0, 0}, false);
}

void EmojiViewController::insertEmoji(const std::string& emoji) {
    // Without a receiver nothing is inserted, so the emoji isn't recorded as used either.
    if (!insertEmoji_) return;
    insertEmoji_(emoji);
    saveEmoji({emoji});
}

void EmojiViewController::saveEmoji(const std::vector<std::string>& emoji) {
    for (const std::string& entry : emoji) {
        // Removing the old copy first keeps the list free of duplicates. The last entry given ends
        // up in front: saving "a", "b" over "b", "c" gives "b", "a", "c".
        std::erase(userEmoji_, entry);
        userEmoji_.insert(userEmoji_.begin(), entry);
    }
    storage().saveEmoji(plat::Value(userEmoji_));
    if (isViewLoaded() && currentTab_ == 1) bottomButtonClick(1);
}

size_t EmojiViewController::numberOfRows(plat::TableView&) {
    const size_t count = segment(currentTab_).size();
    // Rounds up, so one emoji past a full row adds a row, while an empty list gives 0.
    return (count + EmojiCellView::kSlots - 1) / EmojiCellView::kSlots;
}

plat::ViewPtr EmojiViewController::viewForRow(plat::TableView& table, size_t row) {
    auto cell = std::dynamic_pointer_cast<EmojiCellView>(table.makeViewWithIdentifier(kRowIdentifier));
    if (!cell) {
        cell = OVView::make<EmojiCellView>(view()->bounds());
        cell->setIdentifier(kRowIdentifier);
        cell->setController(std::static_pointer_cast<EmojiViewController>(shared_from_this()));
    }
    const auto& list = segment(currentTab_);
    // Goes through the slots past the end of the list as well, since a reused cell still holds the
    // emoji of its former row.
    for (int32_t slot = 0; slot < EmojiCellView::kSlots; ++slot) {
        const size_t index = row * EmojiCellView::kSlots + size_t(slot);
        cell->setEmoji(index < list.size() ? &list[index] : nullptr, slot);
    }
    return cell;
}

}  // namespace lumoro
