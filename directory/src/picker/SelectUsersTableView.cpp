/*
 * Fills a table with directory users that can be checked and filtered by typed text. ready() puts
 * a first portion of rows in at once, then after a delay hands the same listing to the stage
 * queue, which builds the remaining items and passes them back to the main thread for insertion.
 * items_ holds the items apart from the rows on show, so a search can take rows out and bring them
 * back with their check marks. alive_ and fill_ let a late callback notice that the view is gone
 * or a newer fill has begun.
 */
#include "directory/picker/SelectUsersTableView.h"

#include <algorithm>
#include <unordered_set>

#include "chat/engine/ASQueue.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/picker/SelectUserRowView.h"
#include "directory/picker/SelectUsersSearchView.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Window.h"
#include "store/sqlBase.h"
#include "uikit/text/OVSearchTextField.h"
#include "uikit/text/TextSearch.h"

namespace lumoro {

namespace {

// One matching spelling is enough. Empty needles are passed over, so they never count as a match.
bool titleMatches(const std::string& title, const std::vector<std::u16string>& needles) {
    const std::u16string haystack = plat::AttributedString::fromUtf8(title);
    for (const std::u16string& needle : needles)
        if (!needle.empty() && findCaseInsensitive(haystack, needle)) return true;
    return false;
}

}  // namespace

// Both sources are functions called on every ready(), so a fill sees the directory and account of
// that moment, not those of construction.
SelectUsersTableView::SelectUsersTableView(plat::Rect frame) : OVTableView(frame) {
    directorySource_ = [] {
        DirectoryHolder* holder = DirectoryHolder::installed();
        return holder ? holder->companyDirectory() : nullptr;
    };
    ownIdSource_ = [] { return sqlBase::shareMyDdataBase().mCallId().value_or(""); };
}

// ready() makes the table its own delegate, so the link is cut before the object goes.
SelectUsersTableView::~SelectUsersTableView() { setDelegate(nullptr); }

// The directory's users one fill lists, in order: one per account id (a
// second user of an id would share the first one's hash), without the
// signed-in account and the exceptions. Read in portions: the first rows on
// the main thread, the rest on the stage queue, which alone touches it then.
class SelectUsersTableView::Listing {
public:
    // The listing shares ownership of the directory, which keeps the users alive until the later
    // portion has been read.
    Listing(std::shared_ptr<lumCompanyDirectory> directory, std::string ownId, const std::vector<std::string>& exceptions)
        : directory_(std::move(directory)), ownId_(std::move(ownId)), leftOut_(exceptions.begin(), exceptions.end()) {}

    // Up to `most` more users.
    std::vector<std::shared_ptr<lumDirectoryUser>> take(size_t most) {
        std::vector<std::shared_ptr<lumDirectoryUser>> users;
        if (!directory_ || !directory_->users) return users;
        const auto& all = *directory_->users;
        // next_ survives between calls, so the next portion starts where this one stopped. With
        // users A, A, B, C and `most` 2, the first call returns A and B and leaves next_ at 3; the
        // second returns C.
        for (; next_ < all.size() && users.size() < most; ++next_) {
            const auto& user = all[next_];
            if (!user) continue;
            const std::string& id = user->lumUserIdText();
            // An unknown own id is empty and must exclude nobody, or users with an empty id would
            // be taken for the signed-in account.
            if (id == ownId_ && !ownId_.empty()) continue;
            if (!listed_.insert(id).second) continue;
            if (leftOut_.count(id)) continue;
            users.push_back(user);
        }
        return users;
    }
    // May still be false when the entries left are all ones take() skips; the second portion is
    // then simply empty.
    bool finished() const { return !directory_ || !directory_->users || next_ >= directory_->users->size(); }

private:
    std::shared_ptr<lumCompanyDirectory> directory_;
    std::string ownId_;
    std::unordered_set<std::string> leftOut_, listed_;
    size_t next_ = 0;
};

void SelectUsersTableView::ready() {
    ++fill_;  // an insertion still pending from the fill before is dropped
    auto listing = std::make_shared<Listing>(directorySource_ ? directorySource_() : nullptr,
                                             ownIdSource_ ? ownIdSource_() : std::string(), exceptions_);
    std::vector<std::shared_ptr<lumDirectoryUser>> first = listing->take(kFirstRows);
    items_.clear();
    for (const auto& user : first) items_.push_back(std::make_shared<picker::SelectUserItem>(user));
    setDelegate(this);
    removeAllItems(false);
    searchItem_ = showsSearchRow_ ? std::make_shared<SelectUsersSearchItem>() : nullptr;
    searchView_ = showsSearchRow_
                      ? OVView::make<SelectUsersSearchView>(plat::Rect{0, 0, frame().size.width, kRowHeight})
                      : nullptr;
    if (searchItem_) insert(searchItem_, 0, false);
    insert(listed(), firstUserRow(), false);
    reloadData();
    if (listing->finished()) return;
    std::weak_ptr<int> alive = alive_;
    const uint64_t fill = fill_;
    plat::dispatchMainAfter(kDeferredSeconds, [this, alive, fill, listing] {
        // The expiry test has to come first: fill_ is a member and may be read only while the view
        // exists.
        if (alive.expired() || fill != fill_) return;
        insertOther(listing, fill);
    });
}

std::vector<OVRowItemPtr> SelectUsersTableView::listed() const {
    return std::vector<OVRowItemPtr>(items_.begin(), items_.end());
}

// The stage queue's work uses the listing and its own vector but no member of the view, which may
// be destroyed meanwhile. Members are touched again only on the main thread, after the check
// there.
void SelectUsersTableView::insertOther(std::shared_ptr<Listing> listing, uint64_t fill) {
    std::weak_ptr<int> alive = alive_;
    ASQueue::dispatchOnStageQueue([this, alive, fill, listing] {
        const std::vector<std::shared_ptr<lumDirectoryUser>> users = listing->take(SIZE_MAX);
        auto made = std::make_shared<std::vector<picker::SelectUserItemPtr>>();
        made->reserve(users.size());
        for (const auto& user : users) made->push_back(std::make_shared<picker::SelectUserItem>(user));
        plat::dispatchMain([this, alive, fill, made] {
            // Checked a second time because a new ready() or the view's end can come while the
            // items are being made.
            if (alive.expired() || fill != fill_) return;
            items_.insert(items_.end(), made->begin(), made->end());
            insert(std::vector<OVRowItemPtr>(made->begin(), made->end()), count(), false);
            reloadData();
            LUM_LOG_INFO("user picker lists %zu users", items_.size());
        });
    });
}

// The list is kept for the next ready(), and rows already in the table are taken out right away.
// Each id removes at most one row: the listing holds an id once, and the break leaves the loop
// before the shifted row positions matter.
void SelectUsersTableView::setExceptions(std::vector<std::string> exceptions) {
    exceptions_ = std::move(exceptions);
    for (const std::string& id : exceptions_) {
        for (size_t row = firstUserRow(); row < count(); ++row) {
            auto item = std::dynamic_pointer_cast<picker::SelectUserItem>(itemAtPosition(row));
            if (!item || !item->lumUser || item->lumUser->lumUserId() != id) continue;
            removeItem(item, true);
            items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
            break;
        }
    }
}

void SelectUsersTableView::setSelectLimit(size_t limit) {
    selectLimit_ = limit;
    for (size_t row = firstUserRow(); row < count(); ++row)
        if (auto item = std::dynamic_pointer_cast<picker::SelectUserItem>(itemAtPosition(row))) item->isSelected = false;
    cancelSelection();
    // Runs after the items are unchecked, so the row views refresh from the new state. Rows
    // without a SelectUserRowView are skipped.
    for (size_t row = firstUserRow(); row < count(); ++row) {
        auto* view = dynamic_cast<SelectUserRowView*>(viewAtRow(row));
        if (view) view->needUpdateSelectType();
    }
}

// A limit of 0 means no limit. With a limit of 3, two checked users allow another and three do
// not.
bool SelectUsersTableView::canSelectItem() const {
    return selectLimit_ == 0 || selectedItems().size() < selectLimit_;
}

// Reads items_ and not the table's rows, so checked users hidden by a search still count.
std::vector<picker::SelectUserItemPtr> SelectUsersTableView::selectedItems() const {
    std::vector<picker::SelectUserItemPtr> checked;
    for (const auto& item : items_)
        if (item->isSelected) checked.push_back(item);
    return checked;
}

// Looks for the text as typed and in its Cyrillic and Latin transliterations, so a name is found
// from either alphabet. Blank input matches every item and so restores the full list. Matches are
// collected from items_ before the rows go, and rows are removed from the end down to
// firstUserRow(), which leaves the search row in place.
void SelectUsersTableView::search(const std::string& typed) {
    const std::string text = trim(typed);
    const std::u16string wide = plat::AttributedString::fromUtf8(text);
    const std::vector<std::u16string> needles{wide, transliterate(wide, "Latin-Cyrillic"),
                                              transliterate(wide, "Cyrillic-Latin")};
    std::vector<OVRowItemPtr> matching;
    for (const auto& item : items_)
        if (text.empty() || titleMatches(item->title, needles)) matching.push_back(item);
    while (count() > firstUserRow()) removeItem(itemAtPosition(count() - 1), false);
    insert(matching, firstUserRow(), false);
    reloadData();
}

void SelectUsersTableView::itemToggled(const picker::SelectUserItemPtr& item) {
    if (selectDelegate_) selectDelegate_->selectTableDidChangedItem(item);
}

// Typing while the table has the focus goes to the search field. The field becomes first responder
// and is then handed this same event, so the first key typed is not lost.
void SelectUsersTableView::keyDown(const plat::Event& e) {
    if (!searchView_ || !window()) return OVTableView::keyDown(e);
    auto field = searchView_->searchField()->textField();
    window()->makeFirstResponder(field.get());
    field->keyDown(e);
}

// The search row gets the one view made in ready(), which keyDown() also uses; user rows come from
// the class cache.
std::shared_ptr<OVRowView> SelectUsersTableView::viewForRow(uint64_t row, const OVRowItemPtr& item) {
    if ((showsSearchRow_ && row == 0) || std::dynamic_pointer_cast<SelectUsersSearchItem>(item)) return searchView_;
    return cacheViewForClass<SelectUserRowView>("SelectUserRowView", {frame().size.width, kRowHeight});
}

void SelectUsersTableView::selectionDidChange(int64_t, const OVRowItemPtr& chosen) {
    auto item = std::dynamic_pointer_cast<picker::SelectUserItem>(chosen);
    if (!item) return;
    // Flipped before the callbacks run, so a delegate that asks for selectedItems() gets the new
    // state. Choosing a checked user again unchecks it.
    item->isSelected = !item->isSelected;
    if (selectDelegate_) selectDelegate_->selectTableDidChangedItem(item);
    if (multipleCallback_) multipleCallback_({item->lumUser});
}

}  // namespace lumoro
