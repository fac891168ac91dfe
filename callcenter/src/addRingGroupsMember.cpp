/*
 * A picker of directory users for a ring group. Selecting a row toggles the mark on its user; doOk
 * turns the marked users into members in picked_ and signals callback_. The caller then reads the
 * members from the picker itself, so they must be complete before the callback and the picker must
 * not be closed first.
 */
#include "callcenter/addRingGroupsMember.h"

#include "callcenter/DirectoryUserViews.h"
#include "callcenter/RingGroupMembers.h"
#include "directory/model/lumDirectoryUser.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kMemberPickerWidth = 420, kMemberPickerHeight = 420;

}  // namespace

addRingGroupsMember::addRingGroupsMember(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kMemberPickerWidth, kMemberPickerHeight}, context) {}

void addRingGroupsMember::loadView() {
    setTitle(localized("add ring group member"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    for (const auto& user : context_.users()) {
        if (!user) continue;
        // The users are shared objects, so marks set in an earlier picker would still be on them.
        // Clearing them makes this one open with nothing chosen.
        user->isSelect = false;
        users_.push_back(user);
    }
    auto made = callcenter::makeTable({10, 10, kMemberPickerWidth - 20, kMemberPickerHeight - 60}, *this);
    table_ = made.table;
    root->addSubview(made.scroll);
    root->addSubview(callcenter::makeButton({kMemberPickerWidth - 230, kMemberPickerHeight - 40, 100, 28},
                                            localized("Profile.Cancel"), [this] { doCancel(); }));
    root->addSubview(callcenter::makeButton({kMemberPickerWidth - 120, kMemberPickerHeight - 40, 100, 28},
                                            localized("Profile.Done"), [this] { doOk(); }));
}

plat::ViewPtr addRingGroupsMember::viewForRow(plat::TableView&, size_t row) {
    // A row past the end gets a blank view, so users_ is never read out of range.
    if (row >= users_.size()) return std::make_shared<plat::View>(plat::Rect{0, 0, 300, 60});
    return callcenter::makePickerRow(*users_[row]);
}

// selection_ is passed on so the helper can tell whether the reported selection is to be acted on
// before it flips a mark.
void addRingGroupsMember::selectionDidChange(plat::TableView& table) {
    callcenter::toggleMarkOnSelection(users_, table, selection_);
}

void addRingGroupsMember::doOk() {
    // Rebuilt from the marks at each confirmation, in the order of the list, so nothing from an
    // earlier one remains.
    picked_.clear();
    for (const auto& user : users_)
        if (user->isSelect) picked_.push_back(callcenter::memberOfUser(*user));
    // Signalled only if somebody is marked; otherwise the picker closes just as silently as a
    // cancel. The call comes before close() because the receiver fetches picked members through a
    // weak pointer to this picker.
    if (!picked_.empty() && callback_) callback_(1);
    close();
}

}  // namespace lumoro
