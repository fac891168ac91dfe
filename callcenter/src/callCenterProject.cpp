#include "callcenter/callCenterProject.h"

#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/addCallCenterProject.h"
#include "callcenter/callCenterProjectDetail.h"
#include "foundation/LocalizedStringTable.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kProjectsWidth = 420, kProjectsHeight = 380;

class ProjectRowView : public plat::View {
public:
    ProjectRowView() : plat::View(plat::Rect{0, 0, 300, 60}) {
        name = callcenter::makeLabel({5, 0, 150, 20});
        desc = callcenter::makeLabel({5, 20, 100, 20}, "", callcenter::grey());
        addSubview(name);
        addSubview(desc);
    }
    std::shared_ptr<plat::TextField> name, desc;
};

}  // namespace

callCenterProject::callCenterProject(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kProjectsWidth, kProjectsHeight}, context) {}

void callCenterProject::loadView() {
    setTitle(localized("Call Center Projects"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    auto made = callcenter::makeTable({10, 10, kProjectsWidth - 20, kProjectsHeight - 60}, *this);
    table_ = made.table;
    takeKeysWith(*table_);
    root->addSubview(made.scroll);
    root->addSubview(callcenter::makeButton({kProjectsWidth - 230, kProjectsHeight - 40, 100, 28}, localized("Project.Add"),
                                            [this] { doAdd(); }));
    root->addSubview(callcenter::makeButton({kProjectsWidth - 120, kProjectsHeight - 40, 100, 28},
                                            localized("Profile.Done"), [this] { doOK(); }));
    getAllCallQueueProject();
}

void callCenterProject::getAllCallQueueProject() {
    if (!context_.api) return;
    ++fetches_;
    auto weak = weakSelf<callCenterProject>();
    context_.api->getAllCallQueueProject(context_.accountId(), [weak](const plat::Value& reply,
                                                                      const std::optional<RestError>&) {
        auto self = weak.lock();
        if (!self || !callcenter::isOk(reply)) return;
        self->projects_ = callcenter::objects(reply, "callCenterProjects");
        if (self->table_) self->table_->reloadData();
    });
}

plat::ViewPtr callCenterProject::viewForRow(plat::TableView& table, size_t row) {
    auto view = std::dynamic_pointer_cast<ProjectRowView>(table.makeViewWithIdentifier("project"));
    if (!view) {
        view = std::make_shared<ProjectRowView>();
        view->setIdentifier("project");
    }
    const plat::Value project = row < projects_.size() ? projects_[row] : plat::Value::object();
    view->name->setStringValue(callcenter::text(project, "name"));
    view->desc->setStringValue(callcenter::text(project, "desc"));
    return view;
}

void callCenterProject::selectionDidChange(plat::TableView& table) {
    const long row = table.selectedRow();
    if (!selection_.to(row) || size_t(row) >= projects_.size()) return;
    auto detail = OVViewController::make<callCenterProjectDetail>(context_);
    detail->setProjectDetaildict(projects_[size_t(row)]);
    auto weak = weakSelf<callCenterProject>();
    detail->setCallback([weak](int value) {
        if (auto self = weak.lock(); self && value == 1) self->getAllCallQueueProject();
    });
    context_.windows().presentModal(detail);
}

void callCenterProject::doAdd() {
    auto form = OVViewController::make<addCallCenterProject>(context_);
    auto weak = weakSelf<callCenterProject>();
    form->setCallback([weak](int value) {
        if (auto self = weak.lock(); self && value != 0) self->getAllCallQueueProject();
    });
    context_.windows().presentSheet(form, this);
}

}  // namespace lumoro
