/*
 * Runs the search screen from typed text to opened conversation. Each text gets a SearchParams
 * object of its own; after a wait, the stage queue filters a snapshot of the directory, and the
 * main queue lists the users found and then the message pages, the later ones asked for by
 * scrolling. The table and the current search belong to the main queue. Results carry the
 * SearchParams they were made for, and are dropped on arrival when another search has taken its
 * place. shownSearch_ repeats the current search as a bare address, so the stage queue can make
 * the same check.
 */
#include "chat/ui/search/SearchViewController.h"

#include <cassert>
#include <chrono>

#include "chat/engine/ASQueue.h"
#include "chat/ui/dialogs/DialogTableView.h"
#include "chat/ui/search/SearchTableCell.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/views/PlainViews.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

// The real waits: one ends on the main queue, the other on the queue behind ASQueue, where the
// store and the directory filter do their work.
class QueueClock final : public SearchClock {
public:
    void afterOnMain(double seconds, plat::Task task) override { plat::dispatchMainAfter(seconds, std::move(task)); }
    void afterOnStage(double seconds, plat::Task task) override {
        plat::dispatchAfter(seconds, ASQueue::globalQueue().nativeQueue(), std::move(task));
    }
};

constexpr double kLoaderHeight = 40, kLoaderViewHeight = 66;

}  // namespace

SearchClock& SearchClock::system() {
    static QueueClock clock;
    return clock;
}

SearchViewController::SearchViewController(plat::Rect frame, SearchLinks links)
    : OVViewController(frame), links_(std::move(links)) {}

// The table knows this object by a plain pointer, which must be cleared in case the table outlives
// it. busToken_ is the identity the observer was registered under in loadView.
SearchViewController::~SearchViewController() {
    Notification::removeObserver(busToken_.get());
    if (tableView_) tableView_->setDelegate(nullptr);
}

// Needs the controller to be owned by a shared pointer already, so it cannot be used in the
// constructor or the destructor.
std::weak_ptr<SearchViewController> SearchViewController::weakSelf() {
    return std::static_pointer_cast<SearchViewController>(shared_from_this());
}

void SearchViewController::loadView() {
    using namespace plat::Autoresizing;
    OVViewController::loadView();
    const std::shared_ptr<OVView>& base = view();
    base->setAutoresizingMask(WidthSizable | HeightSizable);
    auto text = [](const char* key) { return LocalizedStringTable::lookup(key); };
    contactsSeparator_ = std::make_shared<SearchSeparatorItem>(text("Search.Separator.Contact"), text("Search.Separator.Contacts"));
    usersSeparator_ = std::make_shared<SearchSeparatorItem>(text("Search.Separator.User"), text("Search.Separator.Users"));
    messagesSeparator_ = std::make_shared<SearchSeparatorItem>(text("Search.Separator.Message"), text("Search.Separator.Messages"));
    // The controller keeps these items for its whole life, because showMore finds them in the
    // table by address. The block holds the controller weakly; a strong pointer would make a
    // cycle, as the controller owns the item.
    auto loadMore = [this](int32_t section) {
        auto item = std::make_shared<SearchLoadMoreItem>();
        std::weak_ptr<SearchViewController> weak = weakSelf();
        item->clickBlock = [weak, section] {
            if (auto self = weak.lock()) self->showMore(section, true);
        };
        return item;
    };
    dialogsLoadMoreItem_ = loadMore(Dialogs);
    contactsLoadMoreItem_ = loadMore(Contacts);
    usersLoadMoreItem_ = loadMore(Users);
    messagesLoadMoreItem_ = loadMore(Messages);
    messagesLoaderItem_ = std::make_shared<SearchLoaderItem>();
    base->setBackgroundColor(plat::Color::white(1));

    const plat::Rect box = base->bounds();
    noResultsView_ = OVView::make(box);
    noResultsView_->setAutoresizingMask(MinXMargin | WidthSizable | MaxXMargin | MinYMargin | HeightSizable | MaxYMargin);
    noResultsView_->setAutoresizesSubviews(true);
    // The block is stored in the view it draws, so a strong pointer would keep that view alive for
    // good.
    std::weak_ptr<OVView> weakBox = noResultsView_;
    noResultsView_->setDrawBlock([weakBox] {
        auto shown = weakBox.lock();
        auto* context = plat::GraphicsContext::current();
        if (!shown || !context) return;
        const plat::Rect all = shown->bounds();
        context->fillRect({all.width() - 2, 0, 2, all.height()}, plat::Color::rgb255(0xF4, 0xF4, 0xF4));
    });
    const plat::ImagePtr picture = image_noResults();
    // A missing picture gives an image view of zero size.
    noResultsImageView_ = std::make_shared<OVImageView>(plat::Rect{{0, 0}, picture ? picture->size() : plat::Size{}});
    noResultsImageView_->setImage(picture);
    noResultsImageView_->setAutoresizingMask(MinXMargin | WidthSizable | MaxXMargin | MinYMargin | HeightSizable | MaxYMargin);
    noResultsView_->addSubview(noResultsImageView_);
    setCenterByView(*noResultsImageView_, base.get());
    base->addSubview(noResultsView_);

    tableView_ = DialogTableView::make(box);
    // The delegate supplies row heights and cells, so it is set before the first row goes in.
    tableView_->setDelegate(this);
    // The loading row is there from the start, and showSearchResults relies on that to leave the
    // list untouched while only messages are awaited.
    tableView_->addItem(messagesLoaderItem_, false);
    tableView_->reloadData();
    base->addSubview(tableView_->containerView());
    noResultsView_->setHidden(true);

    std::weak_ptr<SearchViewController> weak = weakSelf();
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), "ChangeDialogSelection",
                              [weak](const NotificationEvent&) {
                                  // Another screen chose a conversation; this
                                  // list holds no row of that dialog.
                                  if (auto self = weak.lock()) self->tableView_->cancelSelection();
                              });
    // Every move of the visible part comes through here, and this is what asks for further message
    // pages.
    tableView_->scrollView()->contentView()->addBoundsObserver([weak] {
        if (auto self = weak.lock()) self->scrollViewDocumentOffsetChanged();
    });
}

void SearchViewController::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    if (tableView_) OVTableView::setCurrent(tableView_.get());
}

// The table draws no background of its own: the picture behind it is
// hidden whenever the list shows, so it shows exactly when the list does not.
void SearchViewController::setResultsHidden(bool hidden) {
    if (auto scroll = tableView_->containerView()) scroll->setHidden(hidden);
    noResultsView_->setHidden(!hidden);
}

// ---- Starting ----

DirectorySnapshotPtr SearchViewController::snapshot() {
    auto directory = links_.directory ? links_.directory() : nullptr;
    // The snapshot is kept between searches and made anew when the directory is another object
    // than the one last copied. That one is held weakly, so the comparison does not prolong its
    // life.
    if (!snapshot_ || snapshotOf_.lock() != directory || (!directory && !snapshotOf_.expired())) {
        snapshot_ = DirectorySnapshot::of(directory.get());
        snapshotOf_ = directory;
    }
    return snapshot_;
}

void SearchViewController::searchByString(const std::string& text) {
    assert(plat::isMainThread() && "SearchViewController");
    // Called for its effect: the table and the fixed rows used below are made in loadView.
    view();
    setResultsHidden(false);
    if (text.empty()) {
        // Clearing both marks ends whatever is still under way: isCurrent fails on the main queue,
        // and the address check fails on the stage queue.
        searchParams_.reset();
        shownSearch_->store(nullptr);
        // The loading row the next search's messages keep until their page.
        tableView_->beginUpdates();
        tableView_->removeAllItems(true);
        tableView_->addItem(messagesLoaderItem_, true);
        tableView_->endUpdates();
        return;
    }
    // A new object even for the same text, since searches are told apart by identity and not by
    // what they look for.
    auto params = std::make_shared<SearchParams>();
    params->searchString = text;
    searchParams_ = params;
    // Stored as a bare address that is only compared, never followed.
    shownSearch_->store(params.get());
    std::weak_ptr<SearchViewController> weak = weakSelf();
    // Typing on within the wait replaces searchParams_, so of "a", "ab" and "abc" typed quickly
    // only "abc" gets past the check below and has the directory filtered.
    clock().afterOnMain(kWaitSeconds, [weak, params] {
        auto self = weak.lock();
        if (!self || !self->isCurrent(params)) return;
        // The stage queue sees only this copy, never the directory the
        // main thread may replace or clear meanwhile.
        DirectorySnapshotPtr snapshot = self->snapshot();
        ASQueue::dispatchOnStageQueue([weak, params, snapshot] {
            if (auto screen = weak.lock()) screen->directorySearch(params, snapshot);
        });
    });
}

// Stage queue: reads only the snapshot, the text and the type; the results
// reach the search on the main queue, and the wait before the messages
// starts here, behind them.
void SearchViewController::directorySearch(const SearchParamsPtr& params, DirectorySnapshotPtr snapshot) {
    ++directoryFilters_;
    // One reading of the type serves both this queue and the block sent to the main queue, so the
    // two halves agree.
    const int32_t type = type_;
    const std::string text = params->searchString;
    SearchParams::Items contacts;
    if (type & kDirectoryUsers) {
        // The filter yields positions in the snapshot's entries, and the rows follow its order.
        for (size_t index : snapshot->filter(text)) {
            const DirectorySnapshot::Entry& entry = snapshot->entries()[index];
            auto item = SearchItem::initWithUserItem1(entry.user, entry.name, text);
            contacts.push_back(std::move(item));
        }
    }
    std::weak_ptr<SearchViewController> weak = weakSelf();
    // Without a message source nothing is marked as loading, so the list does not wait for a page
    // that would never come.
    const bool messages = (type & kMessages) && links_.messages;
    plat::dispatchMain([weak, params, type, messages, contacts = std::move(contacts)]() mutable {
        auto self = weak.lock();
        if (!self || !self->isCurrent(params)) return;
        params->isNeedRemoteLoad = (type & kMessages) != 0;
        // Set before showSearchResults, which reads it to decide whether the loading row stays.
        if (messages) params->isLoading = true;
        // When directory users are not asked for, the list is left as it is until the first
        // message page arrives.
        if (type & kDirectoryUsers) {
            params->users.clear();
            params->contacts = std::move(contacts);
            // The conversation a directory row opens: the one its summary names.
            for (auto& item : params->contacts) {
                if (self->links_.dialogForUser) item->dialog = self->links_.dialogForUser(item->lumUser);
                // A row without a conversation could be selected but would open nothing, since
                // selectionDidChange stops there; it gets an empty one of the same type instead.
                if (!item->dialog) {
                    item->dialog = std::make_shared<TL_conversation>();
                    item->dialog->wType = 1;
                }
            }
            self->showSearchResults(params);
        }
    });
    // Comes after the block above has been queued, which is what puts the directory results ahead
    // of the first page.
    if (messages) waitForFirstPage(params);
}

// Stage queue. The first page is under way from the start of the wait (the
// search marks it loading when the directory results reach it, before the
// page can), so scrolling meanwhile asks for no page of its own. The page
// is asked from the stage queue when the wait ends, unless a newer text (or
// none) has replaced the search by then; its answer reaches the main queue
// after the directory results, which were queued there first.
void SearchViewController::waitForFirstPage(const SearchParamsPtr& params) {
    std::weak_ptr<SearchViewController> weak = weakSelf();
    // The block has its own share of shownSearch_ and of the source, so it needs no live
    // controller on the stage queue.
    clock().afterOnStage(kWaitSeconds, [weak, params, shown = shownSearch_, source = links_.messages] {
        // The captured params keep that object alive, so its address cannot be given to a newer
        // search in the meantime and equal addresses do mean the same search.
        if (shown->load() != params.get()) return;
        askForPage(weak, params, source, 0);
    });
}

// Any thread: reads only the search's text, which never changes.
void SearchViewController::askForPage(const std::weak_ptr<SearchViewController>& weak, const SearchParamsPtr& params,
                                      const std::shared_ptr<SearchMessageSource>& source, int32_t offset) {
    // The answer finds the controller through a weak pointer, so a screen closed during the read
    // is not kept alive and the page is dropped.
    source->searchMessages(params->searchString, offset, [weak, params](int32_t count, std::vector<SearchMessage> page) {
        if (auto self = weak.lock()) self->takePage(params, count, std::move(page));
    });
}

// ---- Directory results ----

// While the first message page is under way its loading row stays at the
// end, so a text that matches no user shows the loading row, never the
// "nothing found" picture, until that page answers.
void SearchViewController::showSearchResults(const SearchParamsPtr& params) {
    if (!isCurrent(params)) return;
    const bool awaitingMessages = params->isLoading && params->messages.empty();
    // The list already looks as it would after rebuilding, so the loading row is left in place
    // instead of being removed and added again.
    if (params->contacts.empty() && awaitingMessages && showsOnlyTheLoader()) {
        setResultsHidden(false);
        return;
    }
    tableView_->removeAllItems(false);
    const auto& contacts = params->contacts;
    // Were kSectionRows 5, twelve contacts would give five rows and a "more" row with the number
    // 7; five or fewer go in without one.
    if (contacts.size() > kSectionRows) {
        for (size_t i = 0; i < kSectionRows; ++i) tableView_->addItem(contacts[i], false);
        contactsLoadMoreItem_->num = int32_t(contacts.size() - kSectionRows);
        tableView_->addItem(contactsLoadMoreItem_, false);
    } else {
        std::vector<OVRowItemPtr> rows(contacts.begin(), contacts.end());
        tableView_->insert(rows, tableView_->count(), false);
    }
    if (awaitingMessages) tableView_->addItem(messagesLoaderItem_, false);
    tableView_->reloadData();
    // Replaces the "more" row just added by the contacts it stands for, without animation. When no
    // such row was added, showMore finds none and returns.
    showMore(Contacts, false);
    // Read after all rows are in. A waiting loading row counts as one, so the picture cannot
    // appear before the first page has answered.
    setResultsHidden(tableView_->count() == 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - params->startDate).count();
    LUM_LOG_DEBUG("%s [Line %d] search time %f", "showSearchResults", __LINE__, seconds);
    logRows();
}

bool SearchViewController::showsOnlyTheLoader() const {
    // The count is tested first, so front() is never called on an empty list. The row is
    // recognised by identity, not by type.
    return tableView_->count() == 1 && tableView_->list().front() == messagesLoaderItem_;
}

// Puts the results beyond the first kSectionRows where the section's "more" row stands. With a
// limit of 5, twelve results and the row at position 5, the row goes and results 5 to 11 take its
// place from there on.
void SearchViewController::showMore(int32_t section, bool animation) {
    std::shared_ptr<SearchLoadMoreItem> more;
    const SearchParams::Items* results = nullptr;
    if (searchParams_) {
        switch (section) {
        case Dialogs: more = dialogsLoadMoreItem_, results = &searchParams_->dialogs; break;
        case Contacts: more = contactsLoadMoreItem_, results = &searchParams_->contacts; break;
        case Users: more = usersLoadMoreItem_, results = &searchParams_->users; break;
        case Messages: more = messagesLoadMoreItem_, results = &searchParams_->messages; break;
        default: return;
        }
    }
    // Both stay null when no search is current, for instance after the text was cleared.
    if (!more || !results) return;
    const size_t at = tableView_->positionOfItem(more.get());
    // The row is gone once its section has been opened, so a second call changes nothing.
    if (at == OVTableView::kNotFound) return;
    tableView_->defaultAnimation = animation ? plat::RowAnimation::SlideUp : plat::RowAnimation::None;
    tableView_->removeItem(more, true);
    std::vector<OVRowItemPtr> rest;
    for (size_t i = kSectionRows; i < results->size(); ++i) rest.push_back((*results)[i]);
    tableView_->insert(rest, at, true);
    // The animation is a setting of the table, so it is put back for later changes that expect
    // none.
    tableView_->defaultAnimation = plat::RowAnimation::None;
}

// ---- Messages ----

void SearchViewController::localSearch(const SearchParamsPtr& params) {
    if (!isCurrent(params) || !links_.messages) return;
    // Set before the page is asked for, so that further scrolling while it is read does not ask
    // for the same page again.
    params->isLoading = true;
    askForPage(weakSelf(), params, links_.messages, params->local_offset);
}

void SearchViewController::takePage(const SearchParamsPtr& params, int32_t count, std::vector<SearchMessage> page) {
    if (!isCurrent(params)) return;
    // Cleared first, because remoteSearch below returns early while a load is marked as running.
    params->isLoading = false;
    // The offset counts hits and not rows read, matching the store's source, which passes over
    // that many hits before it fills a page.
    params->local_offset += count;
    params->messages_offset += count;
    params->messages_count += count;
    // Each message is moved into its row, so the page is used up here.
    for (SearchMessage& message : page)
        params->messages.push_back(SearchItem::initWithMessageItem(std::move(message), params->searchString));
    showMessagesResults(params);
    // A page that is not full means the store has no more hits. When the hits end exactly on a
    // full page, the end is noticed only by the next request, which comes back with 0.
    if (count < SearchMessageSource::kPageSize) {
        params->isStorageLoaded = true;
        params->messages_count = 0;
        remoteSearch(params);
    }
}

// No service search exists: the flag stays set, which ends the paging.
void SearchViewController::remoteSearch(const SearchParamsPtr& params) {
    if (!isCurrent(params) || params->isLoading || params->isFinishLoading) return;
    // The flag belongs to this search alone; the next text starts with new params and pages
    // normally.
    params->isLoading = true;
}

void SearchViewController::showMessagesResults(const SearchParamsPtr& params) {
    if (!isCurrent(params)) return;
    tableView_->defaultAnimation = plat::RowAnimation::None;
    // The loader leaves and the page comes in one layout of the list.
    tableView_->beginUpdates();
    tableView_->removeItem(messagesLoaderItem_, true);
    // Leaves only the directory rows. This path has to close the update itself before it returns,
    // and the rows are counted only after that.
    if (params->messages.empty()) {
        tableView_->removeItem(messagesSeparator_, true);
        tableView_->removeItem(messagesLoadMoreItem_, true);
        tableView_->endUpdates();
        setResultsHidden(tableView_->count() == 0);
        return;
    }
    setResultsHidden(false);
    const size_t loaded = params->messages.size();
    if (loaded <= size_t(SearchMessageSource::kPageSize) &&
        tableView_->positionOfItem(messagesSeparator_.get()) != OVTableView::kNotFound) {
        messagesSeparator_->itemCount = params->messages_count;
        tableView_->reloadData();
    }
    // The page just read is the tail of `messages`.
    const size_t shown = [&] {
        size_t n = 0;
        for (const auto& item : params->messages)
            if (tableView_->positionOfItem(item.get()) != OVTableView::kNotFound) ++n;
        return n;
    }();
    // Pages are added at the end in order, so the number of messages already listed is also where
    // the new ones begin. With pages of 50, the second call has 100 messages and 50 shown, and
    // inserts 50 to 99.
    std::vector<OVRowItemPtr> page(params->messages.begin() + long(shown), params->messages.end());
    // The first page simply appears; later ones, reached by scrolling, slide in.
    tableView_->defaultAnimation = loaded <= size_t(SearchMessageSource::kPageSize) ? plat::RowAnimation::None
                                                                                   : plat::RowAnimation::SlideUp;
    // The loading row was taken out above, so the end of the list is right behind the contacts or
    // the previous page.
    tableView_->insert(page, tableView_->count(), true);
    tableView_->endUpdates();
    tableView_->defaultAnimation = plat::RowAnimation::None;
    LUM_LOG_DEBUG("%s [Line %d] count %lu", "showMessagesResults", __LINE__, static_cast<unsigned long>(tableView_->count()));
    logRows();
}

void SearchViewController::scrollViewDocumentOffsetChanged() {
    auto scroll = tableView_ ? tableView_->scrollView() : nullptr;
    if (!scroll || !scroll->isNeedUpdateBottom()) return;
    // An own share of the search, so the checks and the request below all speak of the same one.
    const SearchParamsPtr params = searchParams_;
    // This also holds back scrolling while the first page is awaited, since the search is marked
    // as loading from the time the directory results arrive.
    if (!params || params->isLoading || params->isFinishLoading) return;
    if (params->isStorageLoaded) remoteSearch(params);
    else localSearch(params);
}

// Who the list shows, never what the messages say; a long list names only
// its first rows, so that a page costs no more than the rows it adds.
void SearchViewController::logRows() const {
    constexpr size_t kNamedRows = 20;
    std::string rows;
    size_t shown = 0;
    for (const auto& item : tableView_->list()) {
        auto* result = dynamic_cast<SearchItem*>(item.get());
        // Headers, "more" rows and the loading row are neither named nor counted.
        if (!result) continue;
        // Counts on past the limit without naming: fifty results give twenty names, ", ..." and
        // the number 50.
        if (++shown > kNamedRows) continue;
        if (!rows.empty()) rows += ", ";
        // A message row's title is its message's, as read.
        if (result->message) rows += "message in " + result->message->title;
        else rows += "user " + (result->title ? result->title->utf8() : std::string());
    }
    if (shown > kNamedRows) rows += ", ...";
    LUM_LOG_INFO("search lists %zu rows: %s", shown, rows.c_str());
}

// ---- Rows ----

double SearchViewController::rowHeight(uint64_t, const OVRowItemPtr& item) {
    if (std::dynamic_pointer_cast<SearchSeparatorItem>(item)) return SearchSeparatorTableCell::kHeight;
    if (std::dynamic_pointer_cast<SearchLoaderItem>(item)) return kLoaderHeight;
    if (std::dynamic_pointer_cast<SearchLoadMoreItem>(item)) return SearchLoadMoreCell::kHeight;
    // Whatever is none of the three special rows is taken to be a result, here as in viewForRow,
    // so a new kind of row needs a case in both.
    return SearchTableCell::kHeight;
}

std::shared_ptr<OVRowView> SearchViewController::viewForRow(uint64_t, const OVRowItemPtr& item) {
    const double width = tableView_->frame().width();
    std::shared_ptr<OVRowView> cell;
    // Each kind of row has an identifier of its own, which keeps its cached cells apart from those
    // of the other kinds.
    if (std::dynamic_pointer_cast<SearchSeparatorItem>(item))
        cell = tableView_->cacheViewForClass<SearchSeparatorTableCell>("SearchSeparatorTableCell", {width, SearchSeparatorTableCell::kHeight});
    else if (std::dynamic_pointer_cast<SearchLoaderItem>(item))
        cell = tableView_->cacheViewForClass<SearchLoaderCell>("SearchTableLoader", {width, kLoaderViewHeight});
    else if (std::dynamic_pointer_cast<SearchLoadMoreItem>(item))
        cell = tableView_->cacheViewForClass<SearchLoadMoreCell>("SearchTableLoadMore", {width, SearchLoadMoreCell::kHeight});
    else
        cell = tableView_->cacheViewForClass<SearchTableCell>("SearchTableCell", {width, SearchTableCell::kHeight});
    return cell;
}

bool SearchViewController::isSelectable(int64_t, const OVRowItemPtr& item) {
    // Only results can be selected; a "more" row acts through the button in its cell.
    return std::dynamic_pointer_cast<SearchItem>(item) != nullptr;
}

bool SearchViewController::selectionWillChange(int64_t, const OVRowItemPtr& item) {
    // While a modal view is up, a click hands the result's conversation to it and refuses the
    // selection, so the list does not open anything itself.
    if (!links_.isModalViewActive || !links_.isModalViewActive()) return true;
    auto result = std::dynamic_pointer_cast<SearchItem>(item);
    if (result && result->dialog && links_.modalViewSendAction) links_.modalViewSendAction(result->dialog);
    return false;
}

void SearchViewController::selectionDidChange(int64_t, const OVRowItemPtr& item) {
    auto result = std::dynamic_pointer_cast<SearchItem>(item);
    if (!result || !result->dialog) return;
    // 0 stands for no message, so a user row opens its conversation without a place to jump to.
    const int32_t jump = result->message ? result->message->id : 0;
    // Used for the log line only; the conversation is opened through the dialog.
    const std::string party = result->lumUser ? result->lumUser->lumUserId() : result->dialog->mRemoteUUID;
    LUM_LOG_INFO("conversation with %s opened from the search%s", party.c_str(), jump != 0 ? " at a found message" : "");
    const bool switched = links_.open && links_.open(result->dialog, jump);
    // Reached when open is not set or returns false, so the jump can still be made in the
    // conversation already there.
    if (!switched && links_.jumpInOpen) links_.jumpInOpen(result->dialog, jump);
    // The hash comes from the message id or the user's number, so it finds the row even if the
    // list was rebuilt with new items for the same results.
    tableView_->setSelectedByHash(result->hash());
}

}  // namespace lumoro
