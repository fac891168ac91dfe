/*
 * Runs the chat info panel: a table of header, member rows and bottom row, plus the navigation bar
 * buttons. setChat, status events and the delayed retry all lead to reloadParticipants, which
 * starts a new listing, has makeParticipantItems turn member records into items, reusing earlier
 * ones where it can, and passes them to refill for ordering and display. type_ tells viewing (0)
 * from editing, and buildRightView has to run after it changes. Subclasses replace single steps,
 * such as the rows or the counts. Callbacks hold the panel weakly, so one that fires late does
 * nothing.
 */
#include "chat/ui/conversation/ChatInfoViewController.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_set>

#include "chat/engine/ASQueue.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/UserStatusCategory.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ChatParticipantRowView.h"
#include "chat/ui/conversation/ChatInfoItems.h"
#include "chat/ui/profile/InfoPlaceholderText.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/screens/OVBackButton.h"
#include "uikit/text/OVTextField.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

// An unknown user or one without a status counts as 0, which sorts the row behind members with a
// positive last-seen time.
int32_t lastSeenOf(const ChatParticipantItem& item) {
    const auto& user = item.user();
    return user && user->status ? lastSeenTime(*user->status) : 0;
}

// Read from the user record and not from userId(): a row whose user is unknown gives 0, even when
// its userId() is that of the signed-in user.
int32_t idOf(const ChatParticipantItem& item) { return item.user() ? item.user()->n_id : 0; }

// Member records are TL_chatParticipant objects: their exact type spares
// the dynamic cast's walk, a good part of rebuilding a big member list.
const SVChatParticipant* participantOf(const TLObject* object) {
    if (!object) return nullptr;
    if (typeid(*object) == typeid(TL_chatParticipant)) return static_cast<const TL_chatParticipant*>(object);
    // Other kinds of SVChatParticipant still pass here; an object of an unrelated type gives null,
    // and makeParticipantItems leaves it out.
    return dynamic_cast<const SVChatParticipant*>(object);
}

// The "chat_id" of a status event, whatever number type the poster used.
std::optional<int64_t> chatIdOf(const NotificationEvent& event) {
    if (!event.userInfo) return std::nullopt;
    const std::any* raw = event.userInfo->raw(KEY_CHAT_ID);
    if (!raw) return std::nullopt;
    // std::any_cast matches the exact stored type and converts nothing, so each number type needs
    // its own try: a 7 stored as int32_t would be missed by the int64_t line.
    if (const auto* v = std::any_cast<int32_t>(raw)) return *v;
    if (const auto* v = std::any_cast<int64_t>(raw)) return *v;
    if (const auto* v = std::any_cast<size_t>(raw)) return int64_t(*v);
    if (const auto* v = std::any_cast<plat::Value>(raw); v && v->is_number_integer()) return v->get<int64_t>();
    return std::nullopt;
}

// The format's "%d" takes the number, "%@" the suffix.
std::string fillCount(const std::string& format, int64_t count, const std::string& suffix) {
    std::string text = format;
    // Just the first of each mark is replaced, and a format without the mark stays as it is. For
    // example, "%d member%@" with 3 and "s" becomes "3 members".
    if (auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, suffix);
    return text;
}

}  // namespace

ChatInfoViewController::ChatInfoViewController(plat::Rect frame, ChatInfoLinks links)
    : OVViewController(frame), links_(std::move(links)) {
    // After this the clock is never null, which putOffReload relies on.
    if (!links_.clock) links_.clock = ChatInfoClock::mainQueue();
}

ChatInfoViewController::~ChatInfoViewController() {
    Notification::removeObserver(busToken_.get());
    // The table holds this panel as a plain pointer. Clearing it keeps a table that outlives the
    // panel from calling a destroyed object; tableView_ is null if the view was never loaded.
    if (tableView_) tableView_->setDelegate(nullptr);
}

void ChatInfoViewController::loadView() {
    using namespace plat::Autoresizing;
    OVViewController::loadView();
    const auto& base = view();
    base->setAutoresizingMask(WidthSizable | HeightSizable);
    base->setBackgroundColor(plat::Color::white(1));
    const plat::Rect box = base->bounds();
    tableView_ = OVTableView::make(box);
    tableView_->setDelegate(this);
    tableView_->containerView()->setAutoresizingMask(WidthSizable | HeightSizable);
    base->addSubview(tableView_->containerView());
    headerItem_ = std::make_shared<ChatHeaderItem>();
    bottomItem_ = std::make_shared<ChatBottomItem>();

    auto back = OVView::make<OVBackButton>(plat::Rect{}, LocalizedStringTable::lookup("Conversation.Back"));
    back->sizeToFit();
    auto left = OVView::make(back->bounds());
    left->addSubview(back);
    setLeftNavigationBarView(left);
    type_ = 0;
    titleButton_ = std::make_shared<OVButton>(plat::Rect{0, 0, 400, 200});
    // shared_from_this needs a shared_ptr that already owns the panel, so the view cannot be
    // loaded from the constructor.
    std::weak_ptr<ChatInfoViewController> weak = std::static_pointer_cast<ChatInfoViewController>(shared_from_this());
    titleButton_->setTarget(busToken_, [weak] {
        if (auto self = weak.lock()) self->navigationGoBack();
    });
    titleButton_->setAcceptCursor(false);
    setCenterNavigationBarView(titleButton_);
    headerView_ = makeHeaderView({0, 0, box.width(), kHeaderHeight});

    // The width never drops below 10: a panel 800 wide gives 600, one 205 wide gives 10.
    notice_ = std::make_shared<OVTextField>(plat::Rect{170, 10, std::max(10.0, box.width() - 200), 20});
    notice_->setEditable(false);
    notice_->setBordered(false);
    notice_->setBezeled(false);
    notice_->setDrawsBackground(false);
    notice_->setTextColor(plat::Color::rgb255(0xD0, 0x3B, 0x3B));
    notice_->setAutoresizingMask(WidthSizable | MaxYMargin);
    notice_->setHidden(true);
    base->addSubview(notice_);

    // Registered under busToken_, the same token the destructor hands to removeObserver.
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), statusEventName(),
                              [weak](const NotificationEvent& event) {
                                  if (auto self = weak.lock()) self->chatStatusNotification(event);
                              });
}

std::shared_ptr<ChatInfoHeaderView> ChatInfoViewController::makeHeaderView(plat::Rect frame) {
    return OVView::make<ChatInfoHeaderView>(frame);
}

const char* ChatInfoViewController::statusEventName() const { return CHAT_STATUS; }
int32_t ChatInfoViewController::shownId() const { return chat_ ? chat_->n_id : 0; }

// Switches the panel to another chat, or to none when chat is null. view() is called for its
// effect: loadView makes tableView_ and headerView_, and both are used below without a check.
void ChatInfoViewController::setChat(std::shared_ptr<SVChat> chat) {
    (void)view();
    chat_ = std::move(chat);
    setNoticeHidden(true);
    if (auto scroll = tableView_->scrollView()) scroll->scrollToPoint({0, 0}, false);
    // Has to be looked up before reloadParticipants, which builds the rows from it. When it is
    // null the base version lists no members.
    fullChat_ = chat_ ? FullChatManager::sharedManager().find(chat_->n_id) : nullptr;
    // The header gets its controller before reload, since a header may read its content through
    // it, as the broadcast one does.
    headerView_->setController(this);
    headerView_->reload();
    tableView_->reloadRows({0});
    reloadParticipants();
    // An edit begun on the previous chat is dropped here; buildRightView then shows the buttons
    // for viewing.
    type_ = 0;
    buildRightView();
}

void ChatInfoViewController::chatStatusNotification(const NotificationEvent& event) {
    const auto id = chatIdOf(event);
    // Events without a readable id, or with the id of another chat, are ignored.
    if (id && *id == shownId()) reloadParticipants();
}

// One try waits at a time; it gives up once the header has no height.
void ChatInfoViewController::putOffReload() {
    if (reloadWaiting_) return;
    reloadWaiting_ = true;
    std::weak_ptr<ChatInfoViewController> weak = std::static_pointer_cast<ChatInfoViewController>(shared_from_this());
    links_.clock->after(1, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the reload, so that reloadParticipants can book the next try if the
        // popover still shows.
        self->reloadWaiting_ = false;
        if (self->headerView_->frame().height() != 0) self->reloadParticipants();
    });
}

void ChatInfoViewController::reloadParticipants() {
    // Both the subclass hook and the link must agree before a rebuild is put off; with the link
    // unset it goes ahead at once.
    if (putsOffWhilePopoverShows() && links_.isLeftPopoverShown && links_.isLeftPopoverShown()) {
        putOffReload();
        return;
    }
    // The new number lets makeItem tell items already used in this rebuild from those left over
    // from earlier ones.
    ++listings_;
    // The last items are kept in record order for lastItemAt. The clear() below is needed because
    // a moved-from vector has no promised content.
    lastItems_ = std::move(items_);
    items_.clear();
    items_.reserve(lastItems_.size());
    refill(makeParticipantItems());
}

std::vector<std::shared_ptr<ChatParticipantItem>> ChatInfoViewController::makeParticipantItems() {
    std::vector<std::shared_ptr<ChatParticipantItem>> items;
    if (!fullChat_ || !fullChat_->participants) return items;
    const TLObjectList& listed = fullChat_->participants->participants;
    // These are plain pointers into the list held by fullChat_, good for this call but not to be
    // kept. ids grows in step with records, so index i means the same member in ids, records and
    // users.
    std::vector<const SVChatParticipant*> records;
    std::vector<int32_t> ids;
    records.reserve(listed.size());
    ids.reserve(listed.size());
    for (const auto& object : listed)
        if (const SVChatParticipant* participant = participantOf(object.get())) {
            ids.push_back(participant->user_id);
            records.push_back(participant);
        }
    auto [me, users] = membersOf(ids);
    const bool admin = fullChat_->participants->admin_id == me;
    items.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const SVChatParticipant& participant = *records[i];
        auto item = makeItem(std::move(users[i]), participant.user_id, me);
        // Whoever invited a member may remove them, and the admin may remove everyone, but nobody
        // gets this for their own row. If 5 is signed in and not admin, member 8 invited by 5 can
        // be removed and member 9 invited by 2 cannot.
        item->setIsCanKicked((participant.inviter_id == me || admin) && participant.user_id != me);
        items.push_back(std::move(item));
    }
    return items;
}

// One trip to the stage queue for the whole list and the signed-in user,
// not one per member; the look-ups run there inline.
ChatInfoViewController::Members ChatInfoViewController::membersOf(const std::vector<int32_t>& ids) {
    Members found;
    // The block writes to found, a local that is returned right after, so this call must not come
    // back before the block has run.
    ASQueue::dispatchOnStageQueue(
        [&] {
            found.me = UsersManager::currentUserId();
            found.users = UsersManager::sharedManager().findEach(ids);
        },
        true);
    return found;
}

// Gives the item for one member record, reused if possible so that a rebuild keeps its row
// objects. It must be called in record order, because items_.size() serves as the place of the
// record at hand.
std::shared_ptr<ChatParticipantItem> ChatInfoViewController::makeItem(std::shared_ptr<SVUser> user, int32_t userId,
                                                                      int32_t me) {
    auto item = lastItemAt(items_.size(), userId);
    if (!item) item = listedItemOf(userId);
    // An item that already bears the current number was taken by an earlier record of the same
    // user. The repeat gets an item of its own, so it cannot overwrite the first;
    // dropRepeatedUsers removes it later.
    if (item && item->listing() != listings_) {
        item->setUser(std::move(user));
        item->setIsCanKicked(false);
        // The counts belong to the first row alone, and another member may come first this time.
        // buildFirstItem sets them again.
        item->setMembersCount(std::nullopt);
        item->setOnlineCount(std::nullopt);
    } else {
        item = std::make_shared<ChatParticipantItem>(std::move(user), userId);
    }
    item->setListing(listings_);
    // The busy mark is read from busy_ and not from the item, so a removal under way still shows
    // on a newly made item.
    item->setIsBlocking(wasBlocking(*item));
    item->setSelfId(me);
    item->setViewController(this);
    // items_ keeps the order of the records, repeats included, and not the sorted order of the
    // table. The next rebuild compares places against this order.
    items_.push_back(item);
    return item;
}

// Most rebuilds list the same members in the same order as the last one:
// the item made at that place then, when it stands for the same member.
std::shared_ptr<ChatParticipantItem> ChatInfoViewController::lastItemAt(size_t place, int32_t userId) const {
    if (place >= lastItems_.size() || lastItems_[place]->userId() != userId) return nullptr;
    return lastItems_[place];
}

std::shared_ptr<ChatParticipantItem> ChatInfoViewController::listedItemOf(int32_t userId) const {
    // During a rebuild the table still holds the previous rows, as refill empties it only after
    // the new items are made. This finds members whose place in the list has changed.
    const OVRowItemPtr listed = tableView_->itemByHash(ChatParticipantItem::hashOfUser(userId));
    if (!listed) return nullptr;
    if (typeid(*listed) == typeid(ChatParticipantItem)) return std::static_pointer_cast<ChatParticipantItem>(listed);
    return std::dynamic_pointer_cast<ChatParticipantItem>(listed);
}

bool ChatInfoViewController::wasBlocking(const ChatParticipantItem& item) const {
    return !busy_.empty() && busy_.contains(item.userId());
}

// The order of compareParticipants, each row's key read once rather than at
// every comparison: a's key before b's when a comes first both ways round.
// Small keys with the rows' places are sorted, not the rows themselves.
std::vector<std::pair<ChatInfoViewController::OrderKey, std::shared_ptr<ChatParticipantItem>>>
ChatInfoViewController::sortedByOrder(std::vector<std::shared_ptr<ChatParticipantItem>> items, int32_t me) {
    struct Placed {
        OrderKey key;
        uint32_t place;
    };
    std::vector<Placed> order;
    order.reserve(items.size());
    for (uint32_t i = 0; i < items.size(); ++i) order.push_back({{idOf(*items[i]) == me, lastSeenOf(*items[i])}, i});
    // Stable, so members with equal keys keep their order from the list. With last-seen times 50,
    // 90 and 90 and the signed-in user at the end, the result is the signed-in user, both 90s in
    // list order, then 50.
    std::stable_sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
        if (a.key.isMe != b.key.isMe) return a.key.isMe;
        // Two keys that are both isMe must compare as equal, or the comparison would break the
        // strict ordering that std::stable_sort requires.
        return !a.key.isMe && a.key.lastSeen > b.key.lastSeen;
    });
    std::vector<std::pair<OrderKey, std::shared_ptr<ChatParticipantItem>>> keyed;
    keyed.reserve(items.size());
    // Each place occurs once in order, so no item is moved from twice.
    for (const Placed& placed : order) keyed.emplace_back(placed.key, std::move(items[placed.place]));
    return keyed;
}

// Never gives 0. Two other members with the same last-seen time give 1 whichever is passed first,
// and sortedByOrder treats such a pair as equal.
int ChatInfoViewController::compareParticipants(const ChatParticipantItem& a, const ChatParticipantItem& b, int32_t me) {
    if (idOf(a) == me) return -1;
    if (idOf(b) == me) return 1;
    return lastSeenOf(a) > lastSeenOf(b) ? -1 : 1;
}

// A user listed twice is one row: the first record stays. Lists seldom
// repeat anyone, so a sorted copy of the ids says first whether any does.
void ChatInfoViewController::dropRepeatedUsers(std::vector<std::shared_ptr<ChatParticipantItem>>& items) {
    std::vector<uint64_t> hashes;
    hashes.reserve(items.size());
    for (const auto& item : items) hashes.push_back(item->hash());
    std::sort(hashes.begin(), hashes.end());
    // Equal hashes are neighbours after sorting, so a single pass settles it, and the usual list
    // without repeats returns here without building a set.
    if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end()) return;
    std::unordered_set<uint64_t> seen;
    seen.reserve(items.size());
    // insert reports false in second for a hash seen before. Users 4, 7, 4 become 4, 7, with the
    // first 4 kept.
    std::erase_if(items, [&](const std::shared_ptr<ChatParticipantItem>& item) { return !seen.insert(item->hash()).second; });
}

void ChatInfoViewController::refill(std::vector<std::shared_ptr<ChatParticipantItem>> items) {
    // Repeats go before the sort, while the first record of a user still comes first.
    dropRepeatedUsers(items);
    // Items from makeItem carry the signed-in user's id, which saves asking for it again. An empty
    // list, or a first item without the id, falls back to UsersManager.
    const int32_t me = items.empty() || !items.front()->selfId() ? UsersManager::currentUserId() : *items.front()->selfId();
    std::vector<OVRowItemPtr> rows;
    rows.reserve(items.size());
    for (auto& [key, item] : sortedByOrder(std::move(items), me)) rows.push_back(std::move(item));
    tableView_->removeAllItems(false);
    tableView_->addItem(headerItem_, false);
    // The members go in at index 1, directly behind the header and ahead of the bottom row added
    // next.
    tableView_->insert(rows, 1, false);
    tableView_->addItem(bottomItem_, false);
    // Needs the sorted rows in the table, since the counts go to whichever member came out first,
    // and runs before reloadData so that the row is shown with them.
    buildFirstItem();
    tableView_->reloadData();
}

int32_t ChatInfoViewController::membersCount() const { return chat_ ? chat_->participants_count : 0; }

int32_t ChatInfoViewController::onlineCount() const {
    return chat_ ? FullChatManager::sharedManager().getOnlineCount(chat_->n_id) : 0;
}

void ChatInfoViewController::buildFirstItem() {
    if (tableView_->count() < 2) return;
    std::shared_ptr<ChatParticipantItem> first;
    for (const auto& item : tableView_->list())
        if ((first = std::dynamic_pointer_cast<ChatParticipantItem>(item))) break;
    // A table with just the header and the bottom row passes the count check above and ends here.
    if (!first) return;
    const int32_t members = membersCount();
    // The suffix is empty for exactly one member: 1 gets none, while 0 and 2 get "s".
    first->setMembersCount(infoPlaceholderText(
        fillCount(LocalizedStringTable::lookup("Group.MembersCount"), members, members == 1 ? "" : "s")));
    first->setOnlineCount(infoPlaceholderText(fillCount(LocalizedStringTable::lookup("Group.OnlineCount"), onlineCount(), "")));
}

std::vector<std::shared_ptr<ChatParticipantItem>> ChatInfoViewController::participantRows() const {
    std::vector<std::shared_ptr<ChatParticipantItem>> rows;
    // Rows come in the order shown; the header and bottom items are left out by the cast.
    for (const auto& item : tableView_->list())
        if (auto participant = std::dynamic_pointer_cast<ChatParticipantItem>(item)) rows.push_back(participant);
    return rows;
}

// Rebuilds the buttons at the right of the navigation bar for the current type_, and passes the
// mode on to the header. It makes a new container each time and tells rightViewChanged about it.
void ChatInfoViewController::buildRightView() {
    headerView_->setType(type_);
    std::weak_ptr<ChatInfoViewController> weak = std::static_pointer_cast<ChatInfoViewController>(shared_from_this());
    // Wraps an action so that a button holds the panel weakly: a tap after the panel is gone does
    // nothing, and the buttons do not keep it alive.
    auto step = [weak](std::function<void(ChatInfoViewController&)> action) {
        return [weak, action] {
            if (auto self = weak.lock()) action(*self);
        };
    };
    auto toMode = [](int32_t mode) {
        return [mode](ChatInfoViewController& self) {
            self.type_ = mode;
            self.buildRightView();
        };
    };
    std::vector<std::pair<std::string, std::function<void()>>> entries;
    if (type_ != 0)
        entries = {{"Profile.Save", step([](ChatInfoViewController& self) { self.save(); })},
                   {"Profile.Cancel", step(toMode(0))}};
    else
        entries = {{"Profile.Edit", step(toMode(1))},
                   {secondButtonKey(), step([](ChatInfoViewController& self) { self.deleteDialog(); })}};
    auto container = OVView::make(plat::Rect{});
    rightButtons_.clear();
    rightKeys_.clear();
    for (auto& [key, tap] : entries) {
        auto button = OVTextButton::standartUserProfileNavigationButtonWithTitle(LocalizedStringTable::lookup(key));
        button->setTapBlock(std::move(tap));
        container->addSubview(button);
        rightButtons_.push_back(button);
        rightKeys_.push_back(key);
    }
    // Both modes fill entries with two buttons, which makes these fixed indexes valid. A mode with
    // fewer would break them.
    const auto& first = rightButtons_[0];
    const auto& second = rightButtons_[1];
    second->setFrameOrigin({first->frame().width() + 10, second->frame().minY()});
    // Room for both buttons and the gap of 10: widths of 60 and 80 put the second at 70 and make
    // the container 150 wide.
    container->setFrameSize({std::floor(std::floor(10 + second->frame().width()) + first->frame().width()),
                             first->frame().height()});
    setRightNavigationBarView(container);
    if (links_.rightViewChanged) links_.rightViewChanged(container);
}

// A new title goes nowhere yet: the panel stays in edit mode.
void ChatInfoViewController::save() {
    // With no chat or an unchanged title there is nothing to save, and the panel goes back to
    // viewing.
    if (!chat_ || headerView_->title() == chat_->title) {
        type_ = 0;
        buildRightView();
        return;
    }
    LUM_LOG_INFO("the title of chat %d cannot be changed here: the panel stays in edit mode", chat_->n_id);
}

std::shared_ptr<TL_conversation> ChatInfoViewController::shownDialog() const {
    return chat_ ? DialogsManager::sharedManager().findByChatId(chat_->n_id) : nullptr;
}

void ChatInfoViewController::deleteDialog() {
    auto dialog = shownDialog();
    // The dialog is passed on even when it is null, so the link has to cope with a chat that has
    // no dialog.
    if (links_.deleteDialog) links_.deleteDialog(dialog);
}

// Marks a member as busy or free in three places: the given item, busy_ for later rebuilds, and
// the row on show.
void ChatInfoViewController::setBlocking(const std::shared_ptr<ChatParticipantItem>& item, bool blocking) {
    item->setIsBlocking(blocking);
    if (blocking) busy_.insert(item->userId());
    else busy_.erase(item->userId());
    // A rebuild may have put another item in the table for this user since the caller got hold of
    // its own, so the one on show is looked up by hash and marked too. If the member is no longer
    // listed, nothing is redrawn.
    auto held = std::dynamic_pointer_cast<ChatParticipantItem>(tableView_->itemByHash(item->hash()));
    if (held && held != item) held->setIsBlocking(blocking);
    if (held) held->redrawRow();
}

// The carrier takes the member out and answers once; without one the
// removal fails at once. Either way the row stops being busy; a member
// that left goes at the next rebuild.
void ChatInfoViewController::kickParticipantByItem(const std::shared_ptr<ChatParticipantItem>& item) {
    if (!item) return;
    setBlocking(item, true);
    std::weak_ptr<ChatInfoViewController> weak = std::static_pointer_cast<ChatInfoViewController>(shared_from_this());
    // The block owns the item but not the panel, so the item is still there for a late answer,
    // while a closed panel ignores it.
    auto answered = [weak, item](bool removed) {
        auto self = weak.lock();
        if (!self) return;
        self->setBlocking(item, false);
        if (!removed) self->showFailure("Group.RemoveMemberFailed");
    };
    if (!links_.removeMember || !chat_) {
        logUnsetLink("ChatInfoLinks.removeMember", "removing a member");
        // Goes through the same block as a carrier's answer, so the busy mark is cleared and the
        // notice shown in one place.
        answered(false);
        return;
    }
    links_.removeMember(chat_, item->userId(), answered);
}

// The notice stays up after this; setChat hides it when the panel is filled again.
void ChatInfoViewController::showFailure(const std::string& key) {
    notice_->setStringValue(LocalizedStringTable::lookup(key));
    setNoticeHidden(false);
}

void ChatInfoViewController::setNoticeHidden(bool hidden) {
    // notice_ is null until loadView has made it.
    if (notice_) notice_->setHidden(hidden);
}

void ChatInfoViewController::navigationGoBack() {
    if (links_.navigationGoBack) links_.navigationGoBack();
}

double ChatInfoViewController::rowHeight(uint64_t, const OVRowItemPtr& item) {
    // Read from the view itself, so a subclass sets the height of this row through the frame it
    // gives in makeHeaderView.
    if (item == headerItem_) return headerView_->frame().height();
    if (item == bottomItem_) return kBottomRowHeight;
    return kMemberRowHeight;
}

std::shared_ptr<OVRowView> ChatInfoViewController::viewForRow(uint64_t, const OVRowItemPtr& item) {
    // The header is one lasting view that keeps its state across reloads, while member rows draw
    // theirs from the table's cache. The bottom row has no view and just takes up height.
    if (item == headerItem_) return headerView_;
    if (item == bottomItem_) return nullptr;
    return tableView_->cacheViewForClass<ChatParticipantRowView>("row");
}

bool ChatInfoViewController::isSelectable(int64_t, const OVRowItemPtr& item) {
    return item != headerItem_ && item != bottomItem_;
}

bool ChatInfoViewController::selectionWillChange(int64_t row, const OVRowItemPtr& item) { return isSelectable(row, item); }

// An unknown member's row opens nothing.
void ChatInfoViewController::selectionDidChange(int64_t, const OVRowItemPtr& item) {
    // The cast gives null for a null item and for the header and bottom items, so these open no
    // page.
    auto participant = std::dynamic_pointer_cast<ChatParticipantItem>(item);
    if (participant && participant->user() && links_.showUserInfoPage) links_.showUserInfoPage(participant->user());
}

}  // namespace lumoro
