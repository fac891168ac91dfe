#pragma once
// The global search of the left column's lists: while the search field
// holds text, the company directory's users and the stored messages that
// contain it, as one list (every directory result first, then the messages
// in pages of 50 as the user scrolls near the end). Choosing a row opens
// its conversation in the right pane, a message's at that message.
//
// Each keystroke waits 0.1 s; the directory is filtered on the chat stage
// queue over an immutable snapshot taken on the main thread, and 0.1 s
// later the stage queue asks the message source for the first page. Every
// step applies only while its `SearchParams` is still the current one.
// Main thread, except the filter and that first request.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "chat/ui/search/DirectorySnapshot.h"
#include "chat/ui/search/SearchItem.h"
#include "chat/ui/search/SearchLinks.h"
#include "chat/ui/search/SearchParams.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class DialogTableView;
class OVImageView;

class SearchViewController : public OVViewController, public OVTableViewDelegate {
public:
    // Bits of `type`.
    static constexpr int32_t kDirectoryUsers = 2;
    static constexpr int32_t kMessages = 16;
    static constexpr int32_t kUsersAndMessages = 26;
    static constexpr double kWaitSeconds = 0.1;
    // Rows a section shows before its load-more row.
    static constexpr size_t kSectionRows = 3;
    // Sections of `showMore`.
    enum Section : int32_t { Dialogs = 0, Contacts = 1, Users = 2, Messages = 3 };

    explicit SearchViewController(plat::Rect frame = {}, SearchLinks links = {});
    ~SearchViewController() override;
    void loadView() override;
    void viewDidAppear(bool animated) override;

    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    void searchByString(const std::string& text);

    // ---- Steps, each for the search it was started for ----
    void localSearch(const SearchParamsPtr& params);
    void remoteSearch(const SearchParamsPtr& params);
    void showSearchResults(const SearchParamsPtr& params);
    void showMessagesResults(const SearchParamsPtr& params);
    void showMore(int32_t section, bool animation);
    void scrollViewDocumentOffsetChanged();

    // ---- Table delegate ----
    double rowHeight(uint64_t row, const OVRowItemPtr& item) override;
    bool isGroupRow(uint64_t, const OVRowItemPtr&) override { return false; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t row, const OVRowItemPtr& item) override;
    bool selectionWillChange(int64_t row, const OVRowItemPtr& item) override;
    void selectionDidChange(int64_t row, const OVRowItemPtr& item) override;

    // ---- Fields ----
    const SearchParamsPtr& searchParams() const { return searchParams_; }
    const std::shared_ptr<DialogTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<OVView>& noResultsView() const { return noResultsView_; }
    const std::shared_ptr<OVImageView>& noResultsImageView() const { return noResultsImageView_; }
    const std::shared_ptr<SearchSeparatorItem>& messagesSeparator() const { return messagesSeparator_; }
    const std::shared_ptr<SearchLoadMoreItem>& contactsLoadMoreItem() const { return contactsLoadMoreItem_; }
    const std::shared_ptr<SearchLoaderItem>& messagesLoaderItem() const { return messagesLoaderItem_; }
    // Directory filters run so far (each on the stage queue).
    int32_t directoryFilters() const { return directoryFilters_.load(); }

private:
    void directorySearch(const SearchParamsPtr& params, DirectorySnapshotPtr snapshot);
    void waitForFirstPage(const SearchParamsPtr& params);
    static void askForPage(const std::weak_ptr<SearchViewController>& weak, const SearchParamsPtr& params,
                           const std::shared_ptr<SearchMessageSource>& source, int32_t offset);
    void takePage(const SearchParamsPtr& params, int32_t count, std::vector<SearchMessage> page);
    DirectorySnapshotPtr snapshot();
    SearchClock& clock() const { return links_.clock ? *links_.clock : SearchClock::system(); }
    bool isCurrent(const SearchParamsPtr& params) const { return params && params == searchParams_; }
    void setResultsHidden(bool hidden);
    // The list holds the messages' loading row and nothing else.
    bool showsOnlyTheLoader() const;
    void logRows() const;
    std::weak_ptr<SearchViewController> weakSelf();

    SearchLinks links_;
    int32_t type_ = kUsersAndMessages;
    SearchParamsPtr searchParams_;
    std::shared_ptr<DialogTableView> tableView_;
    std::shared_ptr<OVView> noResultsView_;
    std::shared_ptr<OVImageView> noResultsImageView_;
    std::shared_ptr<SearchSeparatorItem> contactsSeparator_, usersSeparator_, messagesSeparator_;
    std::shared_ptr<SearchLoadMoreItem> dialogsLoadMoreItem_, contactsLoadMoreItem_, usersLoadMoreItem_,
        messagesLoadMoreItem_;
    std::shared_ptr<SearchLoaderItem> messagesLoaderItem_;
    // The snapshot of the directory held when it was taken.
    std::weak_ptr<lumCompanyDirectory> snapshotOf_;
    DirectorySnapshotPtr snapshot_;
    std::atomic<int32_t> directoryFilters_{0};
    // The current search as the stage queue may read it (none while the
    // field is empty); only compared, never followed.
    std::shared_ptr<std::atomic<const SearchParams*>> shownSearch_ = std::make_shared<std::atomic<const SearchParams*>>(nullptr);
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
