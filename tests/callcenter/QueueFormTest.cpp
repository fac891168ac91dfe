// The call-queue form: a new queue's defaults in the order the service
// reads them, strategy values rather than labels, the texts an edit hands
// back, the empty name, and replies that close without reporting.

#include <string>
#include <vector>

#include "CallCenterFixture.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/addCallQueue.h"
#include "foundation/LocalizedStringTable.h"

namespace callcentertest {
namespace {

using lumoro::LocalizedStringTable;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class QueueFormTest : public CallCenterTest {
protected:
    std::shared_ptr<lumoro::addCallQueue> createForm() {
        auto form = lumoro::OVViewController::make<lumoro::addCallQueue>(context);
        form->setProjectDict({{"project_id", "9"}, {"name", "Sales"}});
        form->setCallback([this](int value) { created.push_back(value); });
        presenter.presentSheet(form, nullptr);
        return form;
    }
    std::shared_ptr<lumoro::addCallQueue> editForm(const plat::Value& record) {
        auto form = lumoro::OVViewController::make<lumoro::addCallQueue>(context);
        form->setIsUpdate(true);
        form->setQueueDict(record);
        form->setDictCallBack([this](const plat::Value& sent) { handedBack.push_back(sent); });
        presenter.presentSheet(form, nullptr);
        return form;
    }
    std::vector<int> created;
    std::vector<plat::Value> handedBack;
};

TEST_F(QueueFormTest, ACreateWithANameOnlySendsTheDefaultsInOrder) {
    replyJson("POST", "CreateCallQueue", {{"status", "ok"}, {"code", "1"}});
    auto form = createForm();
    form->queueNameText()->setStringValue("Night shift");
    form->doOk();
    const auto request = waitFor("POST", "CreateCallQueue");
    ASSERT_TRUE(request);
    EXPECT_EQ(fieldsOf(*request), (Pairs{{"lumoro_id", kAgent},
                                         {"project_id", "9"},
                                         {"queue_name", "Night shift"},
                                         {"queue_strategy", "ring-all"},
                                         {"call_ring_timeout", "30"},
                                         {"max_wait_users", "30"},
                                         {"max_wait_time", "600"},
                                         {"re_answer_response_time", "5"},
                                         {"record", "0"}}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return form->isClosed(); }));
    EXPECT_EQ(created, std::vector<int>{1});
}

TEST_F(QueueFormTest, TheChosenStrategySendsItsValueAndNumbersGoAsTyped) {
    replyJson("POST", "CreateCallQueue", {{"status", "ok"}, {"code", "1"}});
    auto form = createForm();
    EXPECT_EQ(form->queueStrategyText()->itemTitles().size(), 8u);
    form->queueNameText()->setStringValue("Q");
    ASSERT_TRUE(form->queueStrategyText()->selectItemWithTitle(LocalizedStringTable::lookup("top-down")));
    form->numberFields()[0]->setStringValue("ten");
    form->numberFields()[3]->setStringValue("");
    form->radioYes()->performClick();
    form->doOk();
    const auto request = waitFor("POST", "CreateCallQueue");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("queue_strategy"), "top-down");
    EXPECT_EQ(request->field("call_ring_timeout"), "ten");
    EXPECT_EQ(request->field("re_answer_response_time"), "");
    EXPECT_EQ(request->field("record"), "1");
}

TEST_F(QueueFormTest, AnEditOpensWithTheRecordAndHandsBackTheSentTexts) {
    replyJson("POST", "UpdateCallQueue", {{"status", "ok"}, {"code", "1"}});
    auto form = editForm({{"queue_id", "12"}, {"queue_name", "Returns"}, {"queue_strategy", "random"},
                          {"call_ring_timeout", "20"}, {"max_wait_users", "4"}, {"max_wait_time", 90},
                          {"re_answer_response_time", "3"}, {"record", "1"}});
    EXPECT_EQ(form->queueNameText()->stringValue(), "Returns");
    EXPECT_EQ(form->queueStrategyText()->titleOfSelectedItem(), LocalizedStringTable::lookup("random"));
    EXPECT_TRUE(form->radioYes()->isOn());
    EXPECT_EQ(form->numberFields()[2]->stringValue(), "90");
    form->queueNameText()->setStringValue("Returns & refunds");
    form->doOk();
    const auto request = waitFor("POST", "UpdateCallQueue");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("queue_id"), "12");
    EXPECT_EQ(request->field("queue_name"), "Returns & refunds");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !handedBack.empty(); }));
    const plat::Value expected{{"queue_name", "Returns & refunds"}, {"queue_strategy", "random"},
                               {"call_ring_timeout", "20"},        {"max_wait_users", "4"},
                               {"max_wait_time", "90"},            {"re_answer_response_time", "3"},
                               {"record", "1"}};
    EXPECT_EQ(handedBack.front(), expected);
    EXPECT_TRUE(form->isClosed());
}

TEST_F(QueueFormTest, AnEmptyNameSendsNothingAndKeepsTheFormOpen) {
    auto form = createForm();
    form->doOk();
    settle();
    EXPECT_EQ(requestsTo("POST", "CreateCallQueue"), 0u);
    EXPECT_FALSE(form->isClosed());
}

TEST_F(QueueFormTest, OkWithCodeTwoClosesWithoutUpdate) {
    replyJson("POST", "UpdateCallQueue", {{"status", "ok"}, {"code", "2"}});
    auto form = editForm({{"queue_id", "12"}, {"queue_name", "Returns"}, {"queue_strategy", "ring-all"}});
    form->doOk();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return form->isClosed(); }));
    EXPECT_TRUE(handedBack.empty());
}

TEST_F(QueueFormTest, DoneTwiceSendsTwoRequestsAndTheFirstReplyCloses) {
    testsupport::ReplyGate gate;
    Reply held = Reply::json({{"status", "ok"}, {"code", "1"}});
    held.gate = gate.gate();
    service.reply("POST", "/php/CreateCallQueue", held);
    auto form = createForm();
    form->queueNameText()->setStringValue("Twice");
    form->doOk();
    form->doOk();
    ASSERT_TRUE(waitFor("POST", "CreateCallQueue", 2));
    gate.open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return form->isClosed(); }));
    settle();
    EXPECT_EQ(created, std::vector<int>{1}) << "the second reply finds the form closed";
}

}  // namespace
}  // namespace callcentertest
