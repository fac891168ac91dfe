/*
 * A form that creates a call queue in a project or updates an existing queue. loadView builds the
 * controls and then fills them from queue_ or from the defaults, so isUpdate_ and the record must
 * be set before it runs. doOk turns the controls back into record values and sends them; after a
 * successful reply the form reports through dictCallBack_ for an update or callback_ for a new
 * queue. The number fields are matched by position throughout, in the order of kNumbers.
 */
#include "callcenter/addCallQueue.h"

#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "foundation/LocalizedStringTable.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kFormWidth = 420, kFormHeight = 330;

// The number fields' captions and record keys, in the form's order.
constexpr std::pair<const char*, const char*> kNumbers[] = {
    {"Call Ring Timeout", "call_ring_timeout"},
    {"Max Wait Users", "max_wait_users"},
    {"Max Wait Time", "max_wait_time"},
    {"Re Answer Response Time", "re_answer_response_time"},
};

}  // namespace

addCallQueue::addCallQueue(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kFormWidth, kFormHeight}, context) {}

void addCallQueue::loadView() {
    setTitle(localized("Call Queue"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    for (const auto& value : callcenter::queueStrategies()) labels_.push_back(localized(value));

    double y = 14;
    // y is captured by reference, so a caption lands on the row reached so far, four points lower
    // than the field to line up with its text.
    auto caption = [&](const char* key) { root->addSubview(callcenter::makeLabel({14, y + 4, 180, 20}, localized(key))); };
    caption("Queue Name");
    name_ = callcenter::makeInput({200, y, 200, 24});
    root->addSubview(name_);
    y += 34;
    caption("Queue Strategy");
    strategy_ = std::make_shared<ChoicePopUp>(plat::Rect{200, y, 200, 26});
    for (const auto& label : labels_) strategy_->addItemWithTitle(label);
    root->addSubview(strategy_);
    y += 34;
    // Rows are 34 apart: the name is at 14, the strategy at 48, the four numbers at 82 to 184 and
    // the audio choice at 218. That leaves room above the buttons at 330 - 40 = 290; another row
    // has to fit in there or the form must grow.
    for (const auto& [key, field] : kNumbers) {
        caption(key);
        numbers_.push_back(callcenter::makeInput({200, y, 200, 24}));
        root->addSubview(numbers_.back());
        y += 34;
    }
    caption("Record Audio");
    yes_ = std::make_shared<ChoiceButton>(plat::Rect{200, y, 90, 26}, ChoiceButton::Kind::Radio, localized("Project.Yes"));
    no_ = std::make_shared<ChoiceButton>(plat::Rect{300, y, 90, 26}, ChoiceButton::Kind::Radio, localized("Project.No"));
    for (const auto& radio : {yes_, no_}) {
        // The action is stored in the button itself, so capturing the shared pointer would make
        // the button keep itself alive. The raw pointer is valid whenever the button runs its own
        // action.
        ChoiceButton* raw = radio.get();
        radio->setChangeAction([this, raw] { isRecordAudio(*raw); });
        root->addSubview(radio);
    }
    root->addSubview(callcenter::makeButton({kFormWidth - 230, kFormHeight - 40, 100, 28}, localized("Profile.Cancel"),
                                            [this] { doCancel(); }));
    root->addSubview(callcenter::makeButton({kFormWidth - 120, kFormHeight - 40, 100, 28}, localized("Profile.Done"),
                                            [this] { doOk(); }));

    // Filling waits until the controls exist, because setRecord uses both radio buttons and the
    // loops run over numbers_.
    if (isUpdate_) {
        name_->setStringValue(callcenter::text(queue_, "queue_name"));
        // The record holds the raw strategy while the pop-up lists translated titles, so the value
        // is translated before the search. A strategy not in the list leaves the selection
        // unchanged.
        strategy_->selectItemWithTitle(localized(callcenter::text(queue_, "queue_strategy")));
        for (size_t i = 0; i < numbers_.size(); ++i) numbers_[i]->setStringValue(callcenter::text(queue_, kNumbers[i].second));
        setRecord(callcenter::isRecorded(queue_));
    } else {
        strategy_->selectItemWithTitle(localized(callcenter::QueueFormDefaults::strategy));
        // Must stay in the order of kNumbers, since defaults[i] goes into the field made from
        // kNumbers[i].
        const char* defaults[] = {callcenter::QueueFormDefaults::ringTimeout, callcenter::QueueFormDefaults::maxWaitUsers,
                                  callcenter::QueueFormDefaults::maxWaitTime, callcenter::QueueFormDefaults::reAnswer};
        for (size_t i = 0; i < numbers_.size(); ++i) numbers_[i]->setStringValue(defaults[i]);
        setRecord(false);
    }
}

// Sets the flag and both buttons together, so exactly one radio is on. setOn doesn't run the
// change action, so this can be called from within it without looping.
void addCallQueue::setRecord(bool record) {
    isRecord_ = record;
    yes_->setOn(record);
    no_->setOn(!record);
}

// The sender is told apart by its translated label. Clicking the radio that is already on sets the
// same state again, so a click can't leave both off.
void addCallQueue::isRecordAudio(const ChoiceButton& sender) {
    if (sender.label() == localized("Project.Yes")) setRecord(true);
    else if (sender.label() == localized("Project.No")) setRecord(false);
}

void addCallQueue::doOk() {
    const std::string name = name_->stringValue();
    // Only the name is required; the number fields are sent as the text they hold.
    if (name.empty() || !context_.api) return;
    std::string strategy;
    const std::string chosen = strategy_->titleOfSelectedItem();
    // Maps the translated title back to the raw strategy. If two strategies had the same
    // translation the first would be taken, and if none matches the strategy is sent empty.
    for (const auto& value : callcenter::queueStrategies())
        if (localized(value) == chosen) {
            strategy = value;
            break;
        }
    // These indexes follow kNumbers: reordering that table means changing them too.
    const std::string ring = numbers_[0]->stringValue(), waitUsers = numbers_[1]->stringValue(),
                      waitTime = numbers_[2]->stringValue(), reAnswer = numbers_[3]->stringValue();
    const std::string record = isRecord_ ? "1" : "0";
    auto weak = weakSelf<addCallQueue>();
    if (isUpdate_) {
        // Built before the request under the same keys loadView reads from queue_, so the receiver
        // of dictCallBack_ gets the values that were sent, in the form of a record. The queue id
        // isn't among them.
        plat::Value sent{{"queue_name", name},          {"queue_strategy", strategy}, {"call_ring_timeout", ring},
                         {"max_wait_users", waitUsers}, {"max_wait_time", waitTime},  {"re_answer_response_time", reAnswer},
                         {"record", record}};
        context_.api->updateCallQueue(context_.accountId(), callcenter::text(queue_, "queue_id"), name, strategy, ring,
                                      waitUsers, waitTime, reAnswer, record,
                                      [weak, sent](const plat::Value& reply, const std::optional<RestError>&) {
                                          auto self = weak.lock();
                                          if (!self || self->isClosed()) return;
                                          if (callcenter::isOk(reply, true) && self->dictCallBack_)
                                              self->dictCallBack_(sent);
                                          // The form closes on an unsuccessful reply as well, just
                                          // without the callback.
                                          self->close();
                                      });
        return;
    }
    // A new queue is tied to its project by project_id, whereas the update above names the queue
    // by queue_id.
    context_.api->createCallQueue(context_.accountId(), callcenter::text(project_, "project_id"), name, strategy, ring,
                                  waitUsers, waitTime, reAnswer, record,
                                  [weak](const plat::Value& reply, const std::optional<RestError>&) {
                                      auto self = weak.lock();
                                      if (!self || self->isClosed()) return;
                                      if (callcenter::isOk(reply, true) && self->callback_) self->callback_(1);
                                      self->close();
                                  });
}

}  // namespace lumoro
