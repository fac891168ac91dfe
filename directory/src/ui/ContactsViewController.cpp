/*
 * Keeps the contacts list in step with the company directory, and opens a conversation or the
 * add-contact form from it. A refresh passes through the directory's answer, then the device
 * states, then a rebuild of the rows on the main queue, so a failure on the way leaves the old
 * rows standing. A reload notice starts this chain and also brings on spaced rereads of the
 * directory. Callbacks hold the screen weakly, and a rebuild counter discards rows scheduled by an
 * older rebuild.
 */
#include "directory/ui/ContactsViewController.h"

#include <algorithm>

#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/records/PresenceIcon.h"
#include "directory/ui/AddContactViewController.h"
#include "directory/ui/ContactRows.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "uikit/menus/SorvantaPopover.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

namespace lumoro {

namespace {

// Case-insensitive, as the platform's compare of first names is.
int compareFirstNames(const std::string& a, const std::string& b) {
    // Folded text is compared by character code and not by a language's sorting rules: "anna"
    // equals "Anna", while "Émile" comes after "Zoe".
    icu::UnicodeString left = icu::UnicodeString::fromUTF8(a);
    return left.caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT);
}

}  // namespace

ContactsViewController::ContactsViewController(ContactsLinks links, plat::Rect frame)
    : links_(std::move(links)), view_(OVView::make<OVView>(frame)) {
    using namespace plat::Autoresizing;
    view_->setBackgroundColor(plat::Color::rgb(1, 1, 1));
    addContact_ = OVViewController::make<AddContactViewController>(plat::Rect{0, 0, 300, 200});
    // An empty importContact may be passed on; the form then falls back to its next choice of
    // importer.
    addContact_->setImporter(links_.importContact);
    popover_ = std::make_shared<SorvantaPopover>();
    popover_->setBehavior(plat::PopoverBehavior::Transient);
    popover_->setContentSize({300, 200});
    popover_->setContentView(addContact_->view());
    addContact_->setRbl(popover_);
    tableView_ = OVTableView::make(plat::Rect(0, 0, frame.size.width, frame.size.height));
    tableView_->containerView()->setAutoresizingMask(WidthSizable | HeightSizable);
    view_->addSubview(tableView_->containerView());
    // The delegate is in place before the first insert, because rowHeight() and viewForRow()
    // describe that row too.
    tableView_->setDelegate(this);
    tableView_->defaultAnimation = plat::RowAnimation::Fade;
    firstItem_ = std::make_shared<ContactFirstItem>();
    tableView_->insert(firstItem_, 0, true);
}

std::shared_ptr<ContactsViewController> ContactsViewController::make(ContactsLinks links, plat::Rect frame) {
    std::shared_ptr<ContactsViewController> screen(new ContactsViewController(std::move(links), frame));
    // weak_from_this() gives nothing until a shared_ptr owns the object, so observing starts here
    // and not in the constructor.
    screen->observe();
    // Built with the main window, maybe before sign-in has fetched the
    // directory: only a directory already held is shown now, the rest waits
    // for the tab to be shown.
    DirectoryHolder* directory = screen->holder();
    if (directory && directory->companyDirectory()) screen->refreshCompanyDirectoryAndStatus();
    return screen;
}

ContactsViewController::~ContactsViewController() {
    Notification::removeObserver(busToken_.get());
    // The table was given a plain pointer to this screen, so it is cleared in case the table
    // outlives the screen.
    tableView_->setDelegate(nullptr);
    if (popover_) popover_->close();
}

void ContactsViewController::observe() {
    std::weak_ptr<ContactsViewController> weak = weak_from_this();
    auto token = std::static_pointer_cast<const void>(busToken_);
    Notification::addObserver(token, CONTACTS_RELOAD, [weak](const NotificationEvent&) {
        if (auto self = weak.lock()) self->contactsReload();
    });
}

// A holder given in the links wins over the installed one. The lookup is repeated at each use, so
// one installed after this screen was built is still found. The result can be null.
DirectoryHolder* ContactsViewController::holder() const {
    return links_.directory ? links_.directory : DirectoryHolder::installed();
}

void ContactsViewController::refreshCompanyDirectoryAndStatus() {
    DirectoryHolder* directory = holder();
    if (!directory) {
        LUM_LOG_WARN("Refresh company directory failed: no directory holder");
        return;
    }
    std::weak_ptr<ContactsViewController> weak = weak_from_this();
    directory->getCompanyDirectory([weak](bool success) {
        auto self = weak.lock();
        if (!self) return;
        if (!success) {
            LUM_LOG_WARN("Refresh company directory failed");
            return;
        }
        LUM_LOG_INFO("Refresh company directory successful");
        DirectoryHolder* held = self->holder();
        self->mCompanyDirect_ = held ? held->companyDirectory() : nullptr;
        // With no directory held after all, no states are asked for and the rows stay as they are.
        if (self->mCompanyDirect_) self->askStatus(true);
    });
}

// The service sends no word of a colleague's new names: the tab's showing
// reads the directory again, spaced so that switching tabs does not flood
// the service.
void ContactsViewController::contactsReload() {
    DirectoryHolder* directory = holder();
    // With nothing held there are no old names to replace, so the ordinary fetch is enough. It
    // counts as a read for the spacing.
    if (!directory || !directory->companyDirectory()) {
        lastRead_ = std::chrono::steady_clock::now();
        return refreshCompanyDirectoryAndStatus();
    }
    const auto now = std::chrono::steady_clock::now();
    // An unset lastRead_ counts as a full interval, so the first showing with a directory already
    // held reads at once. With rereadSeconds at 60 and the last read 20 seconds ago, the states
    // are refreshed now and a read is set for 40 seconds later.
    const double since = lastRead_ ? std::chrono::duration<double>(now - *lastRead_).count() : links_.rereadSeconds;
    if (since >= links_.rereadSeconds) return readDirectoryAgain();
    refreshCompanyDirectoryAndStatus();
    // Further showings during the wait rely on the read already set, so they do not pile up.
    if (rereadWaiting_) return;
    rereadWaiting_ = true;
    std::weak_ptr<ContactsViewController> weak = weak_from_this();
    plat::dispatchMainAfter(links_.rereadSeconds - since, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the read, so that a later showing can set the next one.
        self->rereadWaiting_ = false;
        self->readDirectoryAgain();
    });
}

void ContactsViewController::readDirectoryAgain() {
    DirectoryHolder* directory = holder();
    if (!directory) return;
    // Stamped when the read starts, so a slow or failed read counts towards the spacing as well.
    lastRead_ = std::chrono::steady_clock::now();
    LUM_LOG_INFO("the contacts list reads the company directory again");
    std::weak_ptr<ContactsViewController> weak = weak_from_this();
    // A failed read is logged by the holder and leaves the rows as they are.
    directory->refreshCompanyDirectory([weak](bool success) {
        auto self = weak.lock();
        if (self && success) self->refreshCompanyDirectoryAndStatus();
    });
}

// Needs mCompanyDirect_ to be set. A first failure calls back in here with retry false, so one
// refresh makes two requests at most; success alone leads to a rebuild.
void ContactsViewController::askStatus(bool retry) {
    if (!links_.api) {
        LUM_LOG_WARN("no service for the organisation's device states");
        return;
    }
    std::weak_ptr<ContactsViewController> weak = weak_from_this();
    const std::string callId = links_.callId ? links_.callId() : std::string();
    mCompanyDirect_->getCompanyEndpointStatus(*links_.api, callId, [weak, retry](bool success) {
        auto self = weak.lock();
        if (!self) return;
        if (success) {
            // The rebuild is queued on the main queue because it changes the table. The screen may
            // go away in between, hence the second check of the weak pointer.
            plat::dispatchMain([weak] {
                if (auto again = weak.lock()) again->contactsLoaded();
            });
        } else if (retry) {
            self->askStatus(false);
        } else {
            LUM_LOG_WARN("the organisation's device states failed twice: the contacts list stays as it was");
        }
    });
}

void ContactsViewController::contactsLoaded() {
    // Makes a delayed batch from an earlier rebuild stale: one scheduled under 4 finds 5 here and
    // is dropped, where it would otherwise add its users a second time.
    ++rebuild_;
    tableView_->removeAllItems(true);
    // The add-contact row is the list's first row through every rebuild.
    tableView_->insert(firstItem_, 0, true);
    if (!mCompanyDirect_ || !mCompanyDirect_->users) return;
    std::vector<std::shared_ptr<lumDirectoryUser>> users;
    for (const auto& user : *mCompanyDirect_->users)
        if (user) users.push_back(user);
    // The stable sort keeps people with equal first names in directory order, so they do not
    // change places between rebuilds. A missing first name counts as empty and sorts to the front.
    std::stable_sort(users.begin(), users.end(), [](const auto& a, const auto& b) {
        return compareFirstNames(a->firstname.value_or(""), b->firstname.value_or("")) < 0;
    });
    if (users.size() <= kAllAtOnce) {
        insertAll(users);
    } else {
        // The first rows go in at once and the rest after a delay. The iterator arithmetic needs
        // at least kFirstRows users here, so kFirstRows must not be raised above kAllAtOnce
        // without a check.
        insertAll({users.begin(), users.begin() + long(kFirstRows)});
        std::vector<std::shared_ptr<lumDirectoryUser>> rest(users.begin() + long(kFirstRows), users.end());
        std::weak_ptr<ContactsViewController> weak = weak_from_this();
        const uint64_t rebuild = rebuild_;
        plat::dispatchMainAfter(kRestSeconds, [weak, rebuild, rest = std::move(rest)] {
            auto self = weak.lock();
            if (self && self->rebuild_ == rebuild) self->insertAll(rest);
        });
    }
}

void ContactsViewController::insertAll(const std::vector<std::shared_ptr<lumDirectoryUser>>& users) {
    std::vector<OVRowItemPtr> rows;
    rows.reserve(users.size());
    for (const auto& user : users) rows.push_back(std::make_shared<ContactUserItem>(user));
    // The animation is switched off for this bulk insert alone and then put back for later
    // changes.
    const uint64_t animation = tableView_->defaultAnimation;
    tableView_->defaultAnimation = plat::RowAnimation::None;
    tableView_->insert(rows, tableView_->count(), true);
    tableView_->defaultAnimation = animation;
    std::string names;
    // Position 0 is the add-contact row, so at most five names are logged, from position 1 on. A
    // table of 3 rows gives positions 1 and 2.
    for (size_t i = 1; i < std::min<size_t>(tableView_->count(), 6); ++i)
        if (auto item = std::dynamic_pointer_cast<ContactUserItem>(tableView_->itemAtPosition(i)))
            names += (names.empty() ? "" : ", ") + item->title;
    LUM_LOG_INFO("contacts list shows the add-contact row and %zu users: %s", tableView_->count() - 1, names.c_str());
    std::string online;
    // Covers the users of this batch, while the count logged above covers the whole table.
    for (const auto& user : users)
        if (presenceIconName(user->endpoint.get()) != "icon_offline")
            online += (online.empty() ? "" : ", ") + user->lumUserId();
    LUM_LOG_INFO("contacts list shows online: %s", online.empty() ? "nobody" : online.c_str());
}

double ContactsViewController::rowHeight(uint64_t, const OVRowItemPtr& item) {
    return std::dynamic_pointer_cast<ContactUserItem>(item) ? SelectUserRowView::kHeight : ContactFirstView::kHeight;
}

std::shared_ptr<OVRowView> ContactsViewController::viewForRow(uint64_t, const OVRowItemPtr& item) {
    const double width = tableView_->frame().size.width;
    // Each row class has its own identifier, so that a cached view of one class is not handed out
    // for the other.
    if (std::dynamic_pointer_cast<ContactUserItem>(item))
        return tableView_->cacheViewForClass<ContactUserView>("contactItem", {width, SelectUserRowView::kHeight});
    if (std::dynamic_pointer_cast<ContactFirstItem>(item))
        return tableView_->cacheViewForClass<ContactFirstView>("firstContactItem", {width, ContactFirstView::kHeight});
    return nullptr;
}

void ContactsViewController::selectionDidChange(int64_t, const OVRowItemPtr& chosen) {
    if (auto item = std::dynamic_pointer_cast<ContactUserItem>(chosen)) {
        LUM_LOG_INFO("contacts list opens the conversation with %s", item->lumUser->lumUserId().c_str());
        if (links_.openConversation) links_.openConversation(item->lumUser);
        return;
    }
    if (std::dynamic_pointer_cast<ContactFirstItem>(chosen)) showAddContact();
}

void ContactsViewController::showAddContact() {
    // The add-contact row is an action and not a place to stay, so it does not remain selected as
    // a user's row does.
    tableView_->cancelSelection();
    // Emptied at each opening, which also removes what an earlier, abandoned attempt left behind.
    addContact_->clear();
    auto container = tableView_->containerView();
    if (!container) return;
    // Beside the list, level with the add-contact row: hung below that row
    // the form would cover the first users of the narrow column.
    const plat::Rect box = container->bounds();
    const double height = std::min(box.height(), popover_->contentSize().height);
    // Picks the upper end of the list in either coordinate direction. For a list 600 high and a
    // popover 200 high, top is 0 when flipped and 400 when not, and both mean the uppermost 200
    // points.
    const double top = container->isFlipped() ? box.minY() : box.maxY() - height;
    popover_->showRelativeToRect({box.minX(), top, box.width(), height}, *container, plat::RectEdge::MaxX);
    LUM_LOG_INFO("add-contact form shown beside the list");
}

}  // namespace lumoro
