#include "callcenter/callQueueDetail.h"

#include "callcenter/CallCenterActionMenu.h"
#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/addCallQueue.h"
#include "callcenter/manageCallQueueMembers.h"
#include "foundation/LocalizedStringTable.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kDetailWidth = 600, kDetailHeight = 460;

// Caption keys and the record key shown beside them ("" for the project's name and the record flag).
struct DetailLine {
    const char* caption;
    const char* key;
    bool lookedUp;
};
constexpr DetailLine kLines[] = {
    {"Queue Project", "", true},
    {"Queue Number", "queue_number", true},
    {"Queue Name", "queue_name", true},
    {"Queue Strategy", "queue_strategy", true},
    {"Call Ring Timeout", "call_ring_timeout", false},
    {"Max Wait Users", "max_wait_users", false},
    {"Max Wait Time", "max_wait_time", false},
    {"Prompt Tone Interval", "prompt_tone_interval", false},
    {"Re Answer Response Time", "re_answer_response_time", false},
    {"Record Audio", "record", true},
};

std::string shown(const std::string& text, bool lookedUp) { return lookedUp && !text.empty() ? localized(text) : text; }

}  // namespace

callQueueDetail::callQueueDetail(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kDetailWidth, kDetailHeight}, context), holds_(context.holdPresence) {}

callQueueDetail::~callQueueDetail() = default;

void callQueueDetail::loadView() {
    setTitle(localized("Call Queue Detail"));
    users_ = context_.users();
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    root->addSubview(callcenter::makeLabel({10, 8, 250, 20}, localized("Queue Detail")));
    double y = 34;
    for (const auto& line : kLines) {
        root->addSubview(callcenter::makeLabel({10, y, 150, 20}, localized(line.caption)));
        auto value = callcenter::makeLabel({165, y, 160, 20});
        values_[line.caption] = value;
        root->addSubview(value);
        y += 26;
    }
    root->addSubview(callcenter::makeLabel({340, 34, 170, 20}, localized("Queue Members")));
    auto made = callcenter::makeTable({340, 58, kDetailWidth - 350, kDetailHeight - 110}, *this);
    table_ = made.table;
    root->addSubview(made.scroll);
    root->addSubview(callcenter::makeButton({kDetailWidth - 110, kDetailHeight - 40, 100, 28}, localized("Profile.Done"),
                                            [this] { doback(); }));
    setTextValue();
    getAllCallQueueMembers();
    auto weak = weakSelf<callQueueDetail>();
    auto run = [weak](void (callQueueDetail::*road)()) {
        return [weak, road] {
            if (auto self = weak.lock()) ((*self).*road)();
        };
    };
    menu_ = std::make_unique<CallCenterActionMenu>(
        // (520, 410) counted from the bottom edge, in this top-down view.
        plat::Point{520, kDetailHeight - 410 - 28},
        std::vector<CallCenterActionMenu::Action>{
            {"Update Queue", "icon_popup_edit_conference_nor.png", run(&callQueueDetail::updateQueue)},
            {"Delete Queue", "icon_conference_member_delete_nor.png", run(&callQueueDetail::deleteQueue)},
            {"Manage Queue Members", "icon_popup_invite_by_nor.png", run(&callQueueDetail::manageMembers)}});
    root->addSubview(menu_->button());
}

void callQueueDetail::setTextValue() {
    for (const auto& line : kLines) {
        std::string text;
        if (std::string(line.caption) == "Queue Project") text = shown(callcenter::text(project_, "name"), true);
        else if (std::string(line.key) == "record") text = localized(callcenter::isRecorded(queue_) ? "Open" : "Close");
        else text = shown(callcenter::text(queue_, line.key), line.lookedUp);
        values_[line.caption]->setStringValue(text);
    }
}

std::string callQueueDetail::valueOf(const std::string& captionKey) const {
    auto found = values_.find(captionKey);
    return found == values_.end() ? "" : found->second->stringValue();
}

void callQueueDetail::getAllCallQueueMembers() {
    if (!context_.api) return;
    auto weak = weakSelf<callQueueDetail>();
    context_.api->getQueueMembers(context_.accountId(), callcenter::text(queue_, "queue_id"),
                                  [weak](const plat::Value& reply, const std::optional<RestError>&) {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      ++self->memberReplies_;
                                      if (!callcenter::isOk(reply)) return;
                                      self->users_ = self->context_.users();
                                      self->members_->clear();
                                      const auto found = reply.find("queueMembers");
                                      if (found != reply.end() && found->is_array()) {
                                          self->members_->reserve(found->size());
                                          for (const auto& entry : *found)
                                              if (entry.is_object())
                                                  self->members_->push_back(QueueMemberModel::fromEntry(entry, self->users_));
                                      }
                                      if (self->table_) self->table_->reloadData();
                                  });
}

plat::ViewPtr callQueueDetail::viewForRow(plat::TableView&, size_t row) {
    auto cell = std::make_shared<callQueueDetailCell>();
    cell->setIdentifier("member");
    if (row < members_->size()) cell->setContent((*members_)[row], users_, &holds_);
    return cell;
}

void callQueueDetail::viewDidDisappear(bool animated) {
    CallCenterScreen::viewDidDisappear(animated);
    holds_.releaseAll();
}

void callQueueDetail::updateQueue() {
    auto form = OVViewController::make<addCallQueue>(context_);
    form->setIsUpdate(true);
    form->setQueueDict(queue_);
    auto weak = weakSelf<callQueueDetail>();
    form->setDictCallBack([weak](const plat::Value& sent) {
        if (auto self = weak.lock()) self->showUpdatedQueue(sent);
    });
    context_.windows().presentSheet(form, this);
}

void callQueueDetail::showUpdatedQueue(const plat::Value& sent) {
    values_["Queue Name"]->setStringValue(callcenter::text(sent, "queue_name"));
    values_["Queue Strategy"]->setStringValue(shown(callcenter::text(sent, "queue_strategy"), true));
    for (const auto& line : kLines)
        if (!line.lookedUp && std::string(line.key) != "prompt_tone_interval")
            values_[line.caption]->setStringValue(callcenter::text(sent, line.key));
    values_["Record Audio"]->setStringValue(localized(callcenter::text(sent, "record") == "1" ? "Open" : "Close"));
}

void callQueueDetail::deleteQueue() {
    auto weak = weakSelf<callQueueDetail>();
    callcenter::confirm("Delete Queue", "Are you sure you want to delete the queue", [weak] {
        auto self = weak.lock();
        if (!self || !self->context_.api) return;
        self->context_.api->deleteCallQueue(
            self->context_.accountId(), callcenter::text(self->queue_, "queue_id"),
            [weak](const plat::Value& reply, const std::optional<RestError>&) {
                auto self = weak.lock();
                if (!self) return;
                if (callcenter::isOk(reply, true) && self->callback_) self->callback_(1);
                self->close();
            });
    });
}

void callQueueDetail::manageMembers() {
    auto page = OVViewController::make<manageCallQueueMembers>(context_);
    page->setMembersArray(members_);
    page->setCallQueueName(callcenter::text(queue_, "queue_name"));
    page->setCallQueueId(callcenter::text(queue_, "queue_id"));
    auto weak = weakSelf<callQueueDetail>();
    page->setCallback([weak](int value) {
        if (auto self = weak.lock(); self && value == 1) self->getAllCallQueueMembers();
    });
    context_.windows().presentSheet(page, this);
}

}  // namespace lumoro
