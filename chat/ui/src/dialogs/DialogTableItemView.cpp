/*
 * Shows one conversation as a table row, either full or as a narrow strip with only avatar and
 * badge. The row owns a swipe panel: the background is drawn in the panel, while texts, avatar and
 * badge live in its sliding container. Setting an item leads to redrawRow, which fills the labels
 * and starts any lookup of a group name or head picture. Those answers may come late, so they hold
 * the row and item weakly and check that the two still belong together.
 */
#include "chat/ui/dialogs/DialogTableItemView.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "chat/ui/dialogs/DialogShortUnreadCount.h"
#include "chat/ui/dialogs/DialogSwipeTableControll.h"
#include "chat/ui/dialogs/DialogTableItem.h"
#include "chat/ui/dialogs/DialogTableView.h"
#include "chat/ui/dialogs/DialogsHistoryController.h"
#include "conference/lumConference.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/StringUtils.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/text/OVNameTextField.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

// The avatar ends at 10 + 50 = 60, which leaves a gap of 8 before the text.
constexpr double kTextLeft = 68;
constexpr double kPillRadius = 10;
constexpr double kPillRightOffset = 13;
constexpr double kPillBase = 12;
const plat::Rect kAvatarFrame{10, 8, 50, 50};

plat::Color rgb(int value) { return plat::Color::rgb255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

// The placeholder avatars are read and rounded once, not for every row
// that shows one (rows run on the main thread only).
plat::ImagePtr rounded(const std::string& name) {
    static std::unordered_map<std::string, plat::ImagePtr> made;
    if (auto found = made.find(name); found != made.end()) return found->second;
    auto image = imageNamed(name);
    auto round = image ? OVImageUtils::roundedImageNew(image, kAvatarFrame.size) : nullptr;
    // A failed load is stored as null too, so a missing picture is not looked up again for each
    // row.
    made.emplace(name, round);
    return round;
}

plat::ImagePtr conferenceAvatar() {
    static const plat::ImagePtr image = imageNamed("icon_conference_invite_head");
    return image;
}

std::shared_ptr<OVTextField> label() {
    auto field = std::make_shared<OVTextField>();
    field->setEditable(false);
    field->setSelectable(false);
    field->setBordered(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    return field;
}

}  // namespace

DialogTableItemView::~DialogTableItemView() = default;

void DialogTableItemView::initialize() {
    using namespace plat::Autoresizing;
    OVRowView::initialize();
    controll_ = OVView::make<DialogSwipeTableControll>(bounds(), this);
    controll_->setAutoresizingMask(WidthSizable | HeightSizable);
    addSubview(controll_);
    // Both blocks capture a bare this, so the panel must not draw after the row is gone.
    controll_->setDrawBlock([this] { drawBackground(); });
    // Drawn in the container and not in the panel, so that avatar and badge slide along with the
    // texts.
    controll_->containerView()->setDrawBlock([this] { drawContainer(); });

    shortUnread_ = OVView::make<DialogShortUnreadCount>();
    shortUnread_->setHidden(true);
    controll_->addContent(shortUnread_);
    title_ = OVNameTextField::make(plat::Rect{kTextLeft, 33, 0, 0});
    title_->setBordered(false);
    title_->setBezeled(false);
    title_->setDrawsBackground(false);
    title_->setAutoresizingMask(WidthSizable);
    controll_->addContent(title_);
    message_ = label();
    message_->setFrame({kTextLeft, 15, 0, 0});
    message_->setFont(plat::Font::named("HelveticaNeue", 12.5));
    message_->setAutoresizingMask(WidthSizable);
    controll_->addContent(message_);
    date_ = label();
    date_->setFrame({0, 34, 0, 0});
    date_->setFont(plat::Font::named("Helvetica-Light", 11));
    date_->setAutoresizingMask(MinXMargin);
    controll_->addContent(date_);
    layoutTexts();
}

// Needs controll_, so it may be called only after initialize. The panel uses the table to find out
// which other row is swiped open.
void DialogTableItemView::setTableView(DialogTableView* table) {
    tableView_ = table;
    controll_->setTableView(table);
}

std::shared_ptr<DialogTableItem> DialogTableItemView::dialogItem() const {
    return std::dynamic_pointer_cast<DialogTableItem>(rowItem());
}

void DialogTableItemView::setFrame(const plat::Rect& frame) {
    OVRowView::setFrame(frame);
    // The width alone picks the style, and only an exact match with kShortWidth gives the short
    // one. The base call must come first because layoutTexts reads the new bounds.
    setStyle(frame.size.width == kShortWidth ? Short : Full);
    // setStyle returns early when the style is unchanged, so a plain resize relies on this call.
    layoutTexts();
}

void DialogTableItemView::layoutTexts() {
    const double width = bounds().width();
    message_->setFrame({kTextLeft, 15, std::max(0.0, width - 110), 19});
    if (auto item = dialogItem()) {
        const double dateWidth = item->dateSize().width;
        // In a row 300 wide with a date of 40, the title gets 180 and ends at 68 + 180 = 248, and
        // the date starts at 250. Very narrow rows are clamped to zero instead of getting a
        // negative width.
        title_->setFrameSize({std::max(0.0, width - dateWidth - 80), title_->frame().size.height});
        date_->setFrameOrigin({width - dateWidth - 10, date_->frame().origin.y});
    }
}

void DialogTableItemView::setStyle(int style) {
    if (style == style_) return;
    style_ = style;
    const bool isShort = style == Short;
    title_->setHidden(isShort);
    message_->setHidden(isShort);
    date_->setHidden(isShort);
    shortUnread_->setHidden(!isShort);
    if (tableView_ && tableView_->scrollView()) tableView_->scrollView()->setIsHideVerticalScroller(true);
    layoutTexts();
    setNeedsDisplay(true);
    controll_->setNeedsDisplay(true);
    controll_->containerView()->setNeedsDisplay(true);
}

void DialogTableItemView::checkSelected(bool selected) {
    title_->setSelected(selected);
    if (auto item = dialogItem()) {
        // The selected state is set on the item's own strings, not on copies of their text, so it
        // stays with the item. The getters build the texts if that has not happened yet.
        for (const auto& text : {item->messageText(), item->date(), item->writeAttributedString()})
            if (text) text->setSelected(selected);
    }
}

void DialogTableItemView::setItem(const OVRowItemPtr& item, bool selected) {
    auto next = std::dynamic_pointer_cast<DialogTableItem>(item);
    auto shown = dialogItem();
    // An item that looks the same, with the same selection, takes over the row without a full
    // setItem.
    if (next && shown && next != shown && selected == isSelected() && shown->looksLike(*next)) {
        // redrawRow is what normally measures the date, so the size is carried over here. It must
        // come after looksLike, which may build the new item's texts and thereby reset its date
        // size.
        next->setDateSize(shown->dateSize());
        keepDrawingFor(item);
        return;
    }
    OVRowView::setItem(item, selected);
}

void DialogTableItemView::redrawRow() {
    OVRowView::redrawRow();
    auto item = dialogItem();
    if (!item) return;
    if (item->date()) date_->setAttributedStringValue(*item->date());
    // The measured size is kept on the item, so later redraws skip sizeToFit until generateDate
    // resets it to zero.
    if (item->dateSize().width == 0) {
        date_->sizeToFit();
        item->setDateSize(date_->frame().size);
    }
    date_->setFrameSize(item->dateSize());
    setTitleAndAvatar(item);
    // Supplies the title's height for its new text. layoutTexts then replaces the width, so the
    // order matters.
    title_->sizeToFit();
    layoutTexts();
    if (item->messageText()) message_->setAttributedStringValue(*item->messageText());
    setNeedsDisplay(true);
    controll_->setNeedsDisplay(true);
    controll_->containerView()->setNeedsDisplay(true);
}

void DialogTableItemView::setTitleAndAvatar(const std::shared_ptr<DialogTableItem>& item) {
    const auto& dialog = item->dialog();
    switch (item->wType()) {
    case kDialogOneToOne: {
        const bool localGroup = dialog->mLocalUUID.size() == kGroupIdLength;
        // An id of group length on either side marks a one-to-one record as a group. If both sides
        // have that length, the local id is the one asked about.
        if (localGroup || dialog->mRemoteUUID.size() == kGroupIdLength) {
            askGroupName(item, localGroup ? dialog->mLocalUUID : dialog->mRemoteUUID);
            // askGroupName has just marked the item as asked, so a name that is still on its way
            // shows as "群聊" (group chat).
            title_->setName(item->groupName().value_or(item->groupNameAsked() ? "群聊" : ""));
            avatar_ = rounded("lumoro_icon_create_group_chat");
            return;
        }
        const auto& user = item->lumUser();
        title_->setName(user ? trim(user->getName()) : std::string());
        // The placeholder is set first and stays for users that are not directory users or have no
        // picture yet.
        avatar_ = rounded("TabIconContacts");
        auto directoryUser = std::const_pointer_cast<lumDirectoryUser>(
            std::dynamic_pointer_cast<const lumDirectoryUser>(user));
        if (!directoryUser) return;
        std::weak_ptr<DialogTableItemView> weakView =
            std::static_pointer_cast<DialogTableItemView>(shared_from_this());
        std::weak_ptr<DialogTableItem> weakItem = item;
        // The picture may arrive later, so the callback moves to the main queue before it touches
        // the view. Weak handles let both row and item go away in the meantime.
        auto shown = directoryUser->getHeadImage([weakView, weakItem](plat::ImagePtr image) {
            plat::dispatchMain([weakView, weakItem, image] {
                auto view = weakView.lock();
                auto wanted = weakItem.lock();
                // The row may show another conversation by now.
                if (!view || !wanted || view->dialogItem() != wanted || !image) return;
                view->avatar_ = OVImageUtils::roundedImageNew(image, kAvatarFrame.size);
                view->controll_->containerView()->setNeedsDisplay(true);
            });
        });
        // A picture that is already loaded replaces the placeholder in this same pass.
        if (directoryUser->imageLoaded && shown) avatar_ = OVImageUtils::roundedImageNew(shown, kAvatarFrame.size);
        return;
    }
    case kDialogGroupChat:
        title_->setName(item->conference() ? item->conference()->confName.value_or("") : "");
        avatar_ = rounded("icon_default_group_chat");
        return;
    case kDialogConference:
        title_->setName(item->conference() ? item->conference()->confName.value_or("") : "");
        avatar_ = conferenceAvatar();
        return;
    default:
        return;
    }
}

void DialogTableItemView::askGroupName(const std::shared_ptr<DialogTableItem>& item, const std::string& groupId) {
    if (item->groupNameAsked()) return;
    // Marked before the request goes out, so redraws that happen while the answer is pending do
    // not send another.
    item->setGroupNameAsked();
    DirectoryHolder* holder = DirectoryHolder::installed();
    if (!holder) return;
    std::weak_ptr<DialogTableItem> weakItem = item;
    std::weak_ptr<DialogTableItemView> weakView = std::static_pointer_cast<DialogTableItemView>(shared_from_this());
    holder->getGroupInfo(groupId, [weakItem, weakView, groupId](bool found, const plat::Value& reply) {
        auto wanted = weakItem.lock();
        if (!wanted) return;
        // A failed lookup, a reply that is not an object and a name that is not a string all end
        // as an empty name, which becomes "群聊" below.
        const auto name = found && reply.is_object() && reply.contains("name") && reply["name"].is_string()
                              ? reply["name"].get<std::string>()
                              : std::string();
        // Stored on the item even if the row has moved on, so the name is there when the item is
        // shown again.
        wanted->setGroupName(name.empty() ? "群聊" : name);
        LUM_LOG_INFO("the dialog row of group %s is named \"%s\"", groupId.c_str(), wanted->groupName()->c_str());
        // Only the row that still shows this item takes the name.
        auto view = weakView.lock();
        if (view && view->dialogItem() == wanted) view->title_->setName(*wanted->groupName());
    });
}

plat::Rect DialogTableItemView::pillRect(double rowWidth, double textWidth) {
    // Row width 300 and text width 14 give w = 26, r = 277 and l = 271, so the pill starts at 261
    // and ends at 287, which is 13 from the row's edge. Text 5 wide would give 17, which is raised
    // to 20 and makes a full circle.
    const double w = std::floor(std::max(kPillBase + textWidth, 2 * kPillRadius));
    const double r = std::floor(rowWidth - kPillRightOffset - kPillRadius);
    const double l = r - (w - 2 * kPillRadius);
    return {l - kPillRadius, kPillBase, w, 2 * kPillRadius};
}

void DialogTableItemView::drawBackground() {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect all = controll_->bounds();
    if (isSelected()) {
        context->fillRect(all, rgb(0x5085BD));
        // The panel gets the same colour so that the container, once it slides, is filled to match
        // the row and hides what lies under it.
        controll_->setBackgroundColor(rgb(0x5085BD));
    } else {
        // An unselected row leaves the last 2 points on the right unpainted; a selected one fills
        // the full width.
        context->fillRect({0, 0, all.width() - 2, all.height()}, plat::Color::rgb(1, 1, 1));
        controll_->setBackgroundColor(plat::Color::rgb(1, 1, 1));
    }
}

void DialogTableItemView::drawContainer() {
    auto item = dialogItem();
    if (style_ == Short) {
        // The badge view takes its count at paint time. Without an item or a count it receives
        // nullopt and paints no capsule.
        shortUnread_->setUnreadCount(item ? item->unreadTextCount() : std::nullopt);
    } else if (item && item->unreadTextCount() && !item->unreadTextCount()->empty()) {
        drawUnreadCount();
    }
    auto* context = plat::GraphicsContext::current();
    // Drawn in both styles, since the avatar is what a short row still shows besides its badge.
    if (context && avatar_) context->drawImage(*avatar_, kAvatarFrame);
}

void DialogTableItemView::drawUnreadCount() {
    auto* context = plat::GraphicsContext::current();
    auto item = dialogItem();
    if (!context || !item || !item->unreadTextCount()) return;
    const plat::Rect pill = pillRect(bounds().width(), item->unreadTextSize().width);
    context->fillRoundedRect(pill, kPillRadius, isSelected() ? plat::Color::rgb(1, 1, 1) : rgb(0x6AC065));
    plat::TextAttributes text;
    text.font = plat::Font::named("HelveticaNeue-Bold", 11);
    text.color = isSelected() ? rgb(0x6896BA) : plat::Color::rgb(1, 1, 1);
    // Centres the text on whole points: a pill at 261 that is 26 wide puts text 14 wide at 267.
    const double x = pill.origin.x + std::floor((pill.width() - item->unreadTextSize().width) / 2);
    context->drawText(*item->unreadTextCount(), {x, 15, item->unreadTextSize().width + 4, 14}, text);
}

// A secondary click opens no menu.
void DialogTableItemView::rightMouseDown(const plat::Event& e) { plat::View::rightMouseDown(e); }

}  // namespace lumoro
