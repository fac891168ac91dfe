#include "callcenter/callqueueIB.h"

#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/callQueueStatus.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

namespace {

constexpr double kListWidth = 420, kListHeight = 360;

// A queue row: the queue's name and the agent's status label.
class QueueRowView : public plat::View {
public:
    QueueRowView() : plat::View(plat::Rect{0, 0, 300, 60}) {
        name = callcenter::makeLabel({5, 10, 150, 20});
        status = callcenter::makeLabel({250, 10, 100, 20}, "", callcenter::orange());
        addSubview(name);
        addSubview(status);
    }
    std::shared_ptr<plat::TextField> name, status;
};

}  // namespace

callqueueIB::callqueueIB(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kListWidth, kListHeight}, context) {}

void callqueueIB::loadView() {
    setTitle(LocalizedStringTable::lookup("Call Queue"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    root->addSubview(callcenter::makeLabel({10, 8, 400, 20}, LocalizedStringTable::lookup("Call Queue")));
    auto made = callcenter::makeTable({10, 32, kListWidth - 20, kListHeight - 80}, *this);
    table_ = made.table;
    takeKeysWith(*table_);
    root->addSubview(made.scroll);
    done_ = callcenter::makeButton({kListWidth - 110, kListHeight - 40, 100, 28},
                                   LocalizedStringTable::lookup("Profile.Done"), [this] { doOK(); });
    root->addSubview(done_);
    getCallQueue();
}

void callqueueIB::getCallQueue() {
    if (!context_.api) return;
    auto weak = weakSelf<callqueueIB>();
    context_.api->getUserQueueList(context_.accountId(), [weak](const plat::Value& reply,
                                                                const std::optional<RestError>& error) {
        auto self = weak.lock();
        if (!self) return;
        ++self->replies_;
        if (error) LUM_LOG_ERROR("the call queue list could not be fetched: %s", error->message.c_str());
        else self->takeProjects(reply);
        if (self->table_) self->table_->reloadData();
        const auto queues = callcenter::queuesOfProjects(self->projects_);
        std::string shown;
        for (const auto& queue : queues)
            shown += (shown.empty() ? "" : ", ") + callcenter::text(queue, "queue_name") + ": " +
                     callcenter::text(queue, "status");
        LUM_LOG_INFO("call queues: %zu rows (%s)", queues.size(), shown.c_str());
    });
}

// A reply the list cannot read leaves it as it was.
void callqueueIB::takeProjects(const plat::Value& reply) {
    const plat::Value listed = reply.is_object() ? reply.value("call_queue_lists", plat::Value()) : plat::Value();
    if (!callcenter::isOk(reply) || !listed.is_array()) {
        LUM_LOG_WARN("the call queue list reply is not one the list reads: the list stays as it was");
        return;
    }
    projects_ = callcenter::objects(reply, "call_queue_lists");
    if (projects_.size() < listed.size())
        LUM_LOG_WARN("the call queue list reply holds %zu entries that are no projects; they are left out",
                     listed.size() - projects_.size());
}

size_t callqueueIB::numberOfRows(plat::TableView&) {
    queues_ = callcenter::queuesOfProjects(projects_);
    return queues_.size();
}

plat::ViewPtr callqueueIB::viewForRow(plat::TableView& table, size_t row) {
    auto view = std::dynamic_pointer_cast<QueueRowView>(table.makeViewWithIdentifier("callqueue"));
    if (!view) {
        view = std::make_shared<QueueRowView>();
        view->setIdentifier("callqueue");
    }
    const plat::Value queue = row < queues_.size() ? queues_[row] : plat::Value::object();
    view->name->setStringValue(callcenter::text(queue, "queue_name"));
    view->status->setStringValue(callcenter::agentStatusLabel(callcenter::text(queue, "status")).value_or(""));
    return view;
}

void callqueueIB::selectionDidChange(plat::TableView& table) {
    const long row = table.selectedRow();
    if (!selection_.to(row) || size_t(row) >= queues_.size()) return;
    auto status = OVViewController::make<callQueueStatus>(context_);
    status->setMCallQueueDict(queues_[size_t(row)]);
    auto weak = weakSelf<callqueueIB>();
    status->setCallBack([weak](int value) {
        if (auto self = weak.lock()) self->statusReported(value);
    });
    context_.windows().presentModal(status);
}

void callqueueIB::statusReported(int value) {
    if (value != 0) getCallQueue();
    close();
}

}  // namespace lumoro
