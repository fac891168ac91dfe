#pragma once
// The contacts tab of the left column: the add-contact row, then every user
// of the company directory sorted by first name (ignoring case), each with
// picture, name, id and extension and the presence icon. Each load (at
// creation only while a directory is held) takes the directory the holder
// keeps (fetching it when it keeps none), refreshes the whole organisation's
// device states (asked once more after a failure) and rebuilds the rows; the
// add-contact row stays row 0 through every rebuild. The tab shown
// (CONTACTS_RELOAD) reads the directory from the service again first, so a
// colleague's renaming shows without a new sign-in; at most one such read
// per `rereadSeconds`: a showing sooner loads the held directory and reads
// it again once that time is up. More than 100 users: the first 20
// at once, the rest 0.1 seconds later. Choosing a user opens the
// conversation with that user; choosing the add-contact row opens the form
// in a popover over the list. Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/lists/OVTableView.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class AddContactViewController;
class ContactFirstItem;
class DirectoryHolder;
class lumCompanyDirectory;
class lumDirectoryUser;
class lumRestfulAPI;
class SorvantaPopover;

struct ContactsLinks {
    // None: the installed holder.
    DirectoryHolder* directory = nullptr;
    // The service that answers the organisation's device states.
    lumRestfulAPI* api = nullptr;
    std::function<std::string()> callId;
    std::function<void(const std::shared_ptr<lumDirectoryUser>&)> openConversation;
    // The add-contact form's importer (first, last, phone, answer).
    std::function<void(const std::string&, const std::string&, const std::string&, std::function<void(bool)>)>
        importContact;
    // The least time between two reads of the directory that showings of the tab ask for.
    double rereadSeconds = 5;
};

class ContactsViewController : public std::enable_shared_from_this<ContactsViewController>, public OVTableViewDelegate {
public:
    static constexpr size_t kAllAtOnce = 100;
    static constexpr size_t kFirstRows = 20;
    static constexpr double kRestSeconds = 0.1;
    static constexpr double kTopBarHeight = 50;

    static std::shared_ptr<ContactsViewController> make(ContactsLinks links, plat::Rect frame);
    ~ContactsViewController() override;

    const std::shared_ptr<OVView>& view() const { return view_; }
    const std::shared_ptr<OVTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<AddContactViewController>& addContactViewController() const { return addContact_; }
    const std::shared_ptr<SorvantaPopover>& popover() const { return popover_; }

    void refreshCompanyDirectoryAndStatus();
    // The tab shown: the directory read again (at most once per `rereadSeconds`), then a load.
    void contactsReload();
    void contactsLoaded();
    void insertAll(const std::vector<std::shared_ptr<lumDirectoryUser>>& users);

    // OVTableViewDelegate
    double rowHeight(uint64_t row, const OVRowItemPtr& item) override;
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return true; }
    void selectionDidChange(int64_t row, const OVRowItemPtr& item) override;

private:
    ContactsViewController(ContactsLinks links, plat::Rect frame);
    void observe();
    DirectoryHolder* holder() const;
    void askStatus(bool retry);
    void readDirectoryAgain();
    void showAddContact();

    ContactsLinks links_;
    std::shared_ptr<OVView> view_;
    std::shared_ptr<OVTableView> tableView_;
    std::shared_ptr<ContactFirstItem> firstItem_;
    std::shared_ptr<lumCompanyDirectory> mCompanyDirect_;
    std::shared_ptr<AddContactViewController> addContact_;
    std::shared_ptr<SorvantaPopover> popover_;
    // Each rebuild's number: the rest of an older rebuild is not appended.
    uint64_t rebuild_ = 0;
    // When this screen last asked the service for the directory; a read waiting for its time.
    std::optional<std::chrono::steady_clock::time_point> lastRead_;
    bool rereadWaiting_ = false;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
