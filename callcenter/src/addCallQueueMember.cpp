/*
 * A picker that adds directory users to a call queue. The table draws its rows from users_, a
 * selection toggles the mark on the user behind the row, and doOk sends the ids of the marked
 * users for queueId_. After a successful reply callback_ is told with 1.
 */
#include "callcenter/addCallQueueMember.h"

#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/DirectoryUserViews.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kPickerWidth = 420, kPickerHeight = 420;

}  // namespace

addCallQueueMember::addCallQueueMember(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kPickerWidth, kPickerHeight}, context) {}

void addCallQueueMember::loadView() {
    setTitle(localized("Manage Queue Members"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    // Null users are dropped here, so the code below can dereference entries of users_ unchecked.
    // Row numbers therefore index users_ and can differ from positions in the context's list.
    for (const auto& user : context_.users())
        if (user) users_.push_back(user);
    auto made = callcenter::makeTable({10, 10, kPickerWidth - 20, kPickerHeight - 60}, *this);
    table_ = made.table;
    root->addSubview(made.scroll);
    root->addSubview(callcenter::makeButton({kPickerWidth - 230, kPickerHeight - 40, 100, 28},
                                            localized("Profile.Cancel"), [this] { doBack(); }));
    root->addSubview(callcenter::makeButton({kPickerWidth - 120, kPickerHeight - 40, 100, 28},
                                            localized("Profile.Done"), [this] { doOk(); }));
}

plat::ViewPtr addCallQueueMember::viewForRow(plat::TableView&, size_t row) {
    // A row beyond the list gets an empty view of the same size as a picker row.
    if (row >= users_.size()) return std::make_shared<plat::View>(plat::Rect{0, 0, 300, 60});
    return callcenter::makePickerRow(*users_[row]);
}

// The helper reloads the table itself when a mark changes, so its result isn't needed here.
void addCallQueueMember::selectionDidChange(plat::TableView& table) {
    callcenter::toggleMarkOnSelection(users_, table, selection_);
}

// Joins the ids in list order: marked users a and c give "a,c".
void addCallQueueMember::doOk() {
    std::string ids;
    for (const auto& user : users_) {
        if (!user->isSelect) continue;
        if (!ids.empty()) ids += ",";
        ids += user->lumUserId();
    }
    // With nobody marked or no API the picker simply closes, without a request or a callback.
    if (ids.empty() || !context_.api) return close();
    auto weak = weakSelf<addCallQueueMember>();
    // The callback is copied when the request is sent, so the reply uses that copy and not
    // whatever callback_ holds later.
    auto callback = callback_;
    context_.api->addMembersToCallQueue(context_.accountId(), queueId_, ids,
                                        [weak, callback](const plat::Value& reply, const std::optional<RestError>&) {
                                            auto self = weak.lock();
                                            // A picker closed before the reply arrives reports
                                            // nothing, even if the members were added.
                                            if (!self || self->isClosed()) return;
                                            if (callcenter::isOk(reply) && callback) callback(1);
                                            self->close();
                                        });
}

}  // namespace lumoro
