#pragma once
// The user picker the compose flows embed: row 0 is a search field (unless
// the host has its own), every other row one user of the company directory held for the session (never
// fetched here), without the signed-in user and the host's exceptions.
//
//   auto picker = OVTableView::makeAs<SelectUsersTableView>(frame);
//   picker->setSelectDelegate(host);      // told of every check and uncheck
//   picker->setExceptions({"7881000002"});
//   picker->ready();                      // fills (again); check marks are lost
//   picker->setSelectLimit(199);          // 0: plain selection, no buttons
//   ... picker->selectedItems() ...
//
// Large directories: the first 30 rows at once, the rest built on the chat
// stage queue and appended 0.3 seconds later. A new `ready` drops an
// insertion still pending from the fill before, so each user is one row.
// Typing anywhere in the list types into the search, which matches the
// names ignoring case, also transliterated Latin to Cyrillic and back.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "directory/picker/SelectTableDelegate.h"
#include "directory/picker/SelectUserItem.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/text/OVSearchTextField.h"

namespace lumoro {

class lumCompanyDirectory;
class lumDirectoryUser;
class SelectUsersSearchView;

class SelectUsersTableView : public OVTableView, public OVTableViewDelegate, public OVSearchTextFieldDelegate {
public:
    static constexpr size_t kFirstRows = 30;
    static constexpr double kDeferredSeconds = 0.3;
    static constexpr double kRowHeight = 50;

    using DirectorySource = std::function<std::shared_ptr<lumCompanyDirectory>()>;
    using OwnIdSource = std::function<std::string()>;

    explicit SelectUsersTableView(plat::Rect frame = {});
    ~SelectUsersTableView() override;

    // Where the users and the signed-in account id come from; by default the
    // installed directory holder and the shared store's call id.
    void setDirectorySource(DirectorySource source) { directorySource_ = std::move(source); }
    void setOwnIdSource(OwnIdSource source) { ownIdSource_ = std::move(source); }

    void setSelectDelegate(std::shared_ptr<SelectTableDelegate> delegate) { selectDelegate_ = std::move(delegate); }
    const std::shared_ptr<SelectTableDelegate>& selectDelegate() const { return selectDelegate_; }
    // Told of a row chosen the table's own way (limit 0), with its user.
    void setMultipleCallback(std::function<void(const std::vector<std::shared_ptr<lumDirectoryUser>>&)> callback) {
        multipleCallback_ = std::move(callback);
    }
    // Leaves these account ids out; rows already listed lose the first row of each id.
    void setExceptions(std::vector<std::string> exceptions);
    const std::vector<std::string>& exceptions() const { return exceptions_; }

    // Whether row 0 is the picker's own search field (the default); a host
    // with a search field of its own turns it off before `ready`.
    void setShowsSearchRow(bool shows) { showsSearchRow_ = shows; }
    void ready();
    // Unchecks every listed row (the delegate is not told) and relays out.
    void setSelectLimit(size_t limit);
    size_t selectLimit() const { return selectLimit_; }
    bool canSelectItem() const;
    std::vector<picker::SelectUserItemPtr> selectedItems() const;
    const std::vector<picker::SelectUserItemPtr>& items() const { return items_; }
    const std::shared_ptr<SelectUsersSearchView>& searchView() const { return searchView_; }

    void search(const std::string& text);
    // A row's check toggled by a click: the delegate hears of it.
    void itemToggled(const picker::SelectUserItemPtr& item);

    // OVSearchTextFieldDelegate
    void searchFieldTextChange(const std::string& text) override { search(text); }
    // Typing in the list goes to the search field.
    void keyDown(const plat::Event& e) override;

    // OVTableViewDelegate
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return kRowHeight; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return selectLimit_ == 0; }
    void selectionDidChange(int64_t row, const OVRowItemPtr& item) override;

private:
    class Listing;
    void insertOther(std::shared_ptr<Listing> listing, uint64_t fill);
    std::vector<OVRowItemPtr> listed() const;
    size_t firstUserRow() const { return showsSearchRow_ ? 1 : 0; }

    DirectorySource directorySource_;
    OwnIdSource ownIdSource_;
    std::shared_ptr<SelectTableDelegate> selectDelegate_;
    std::function<void(const std::vector<std::shared_ptr<lumDirectoryUser>>&)> multipleCallback_;
    std::vector<std::string> exceptions_;
    size_t selectLimit_ = 1;
    std::vector<picker::SelectUserItemPtr> items_;
    bool showsSearchRow_ = true;
    std::shared_ptr<SelectUsersSearchItem> searchItem_;
    std::shared_ptr<SelectUsersSearchView> searchView_;
    // Each fill's number: a deferred insertion of an older fill is dropped.
    uint64_t fill_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
