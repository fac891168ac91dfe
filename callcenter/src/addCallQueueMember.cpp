#include "callcenter/addCallQueueMember.h"

#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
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
    auto view = std::make_shared<plat::View>(plat::Rect{0, 0, 300, 60});
    view->setIdentifier("member");
    if (row >= users_.size()) return view;
    const auto& user = users_[row];
    view->addSubview(callcenter::makeLabel({100, 20, 150, 20}, user->getName()));
    view->addSubview(callcenter::makeLabel({100, 0, 150, 20}, user->lumUserId() + " Ext:" + user->ext.value_or(""),
                                           callcenter::grey()));
    auto picture = std::make_shared<plat::ImageView>(plat::Rect{30, 0, 40, 40});
    std::weak_ptr<plat::ImageView> weakPicture = picture;
    picture->setImage(user->getHeadImage([weakPicture](plat::ImagePtr image) {
        if (auto shown = weakPicture.lock(); shown && image) shown->setImage(image);
    }));
    view->addSubview(picture);
    auto mark = std::make_shared<plat::ImageView>(plat::Rect{5, 13, 20, 20});
    mark->setImage(imageNamed(user->isSelect ? "ComposeCheckActive" : "ComposeCheck"));
    view->addSubview(mark);
    return view;
}

void addCallQueueMember::selectionDidChange(plat::TableView& table) {
    const long row = table.selectedRow();
    if (!selection_.to(row) || size_t(row) >= users_.size()) return;
    users_[size_t(row)]->isSelect = !users_[size_t(row)]->isSelect;
    table.reloadData();
}

void addCallQueueMember::doOk() {
    std::string ids;
    for (const auto& user : users_) {
        if (!user->isSelect) continue;
        if (!ids.empty()) ids += ",";
        ids += user->lumUserId();
    }
    if (ids.empty() || !context_.api) return close();
    auto weak = weakSelf<addCallQueueMember>();
    auto callback = callback_;
    context_.api->addMembersToCallQueue(context_.accountId(), queueId_, ids,
                                        [weak, callback](const plat::Value& reply, const std::optional<RestError>&) {
                                            auto self = weak.lock();
                                            if (!self || self->isClosed()) return;
                                            if (callcenter::isOk(reply) && callback) callback(1);
                                            self->close();
                                        });
}

}  // namespace lumoro
