// Call-center projects: names with form characters reach the service
// intact, the add and update results, a delete answered with another code,
// and the project's queue list fetched again after a queue is created or
// deleted.

#include <string>
#include <vector>

#include "CallCenterFixture.h"
#include "callcenter/CallCenterActionMenu.h"
#include "callcenter/CallCenterEntry.h"
#include "callcenter/addCallCenterProject.h"
#include "callcenter/addCallQueue.h"
#include "callcenter/callCenterProject.h"
#include "callcenter/callCenterProjectDetail.h"
#include "callcenter/callQueueDetail.h"
#include "foundation/LocalizedStringTable.h"

namespace callcentertest {
namespace {

class ProjectsTest : public CallCenterTest {
protected:
    std::shared_ptr<lumoro::addCallCenterProject> openForm(bool update) {
        auto form = lumoro::OVViewController::make<lumoro::addCallCenterProject>(context);
        form->setIsUpdate(update);
        form->setDict({{"project_id", "5"}, {"name", "Sales"}, {"desc", "Inbound"}});
        form->setCallback([this](int value) { added.push_back(value); });
        form->setCallbackModel([this](const std::string& n, const std::string& d) { updated.push_back({n, d}); });
        presenter.presentSheet(form, nullptr);
        return form;
    }
    std::shared_ptr<lumoro::callCenterProjectDetail> openDetail() {
        auto detail = lumoro::OVViewController::make<lumoro::callCenterProjectDetail>(context);
        detail->setProjectDetaildict({{"project_id", "5"}, {"name", "Sales"}, {"desc", "Inbound"}});
        detail->setCallback([this](int value) { removed.push_back(value); });
        presenter.presentModal(detail);
        return detail;
    }
    void answerAlert() {
        ASSERT_TRUE(testsupport::pumpUntil([] { return !lumoro::callcenter::shownAlerts().empty(); }));
        lumoro::callcenter::shownAlerts().front()->pressButton(0);
    }
    std::vector<int> added, removed;
    std::vector<std::pair<std::string, std::string>> updated;
};

TEST_F(ProjectsTest, ANameWithFormCharactersArrivesIntactAndARefusalReportsZero) {
    replyJson("POST", "AddCallQueueProject", {{"status", "failed"}, {"code", "2"}, {"message", "exists"}});
    auto form = openForm(false);
    form->nameTextField()->setStringValue("R&D = 1");
    form->descTextField()->setStringValue("a+b");
    form->doOK();
    const auto request = waitFor("POST", "AddCallQueueProject");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("name"), "R&D = 1");
    EXPECT_EQ(request->field("desc"), "a+b");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return form->isClosed(); }));
    EXPECT_EQ(added, std::vector<int>{0});
}

TEST_F(ProjectsTest, AnEmptyDescriptionSendsNothing) {
    auto form = openForm(false);
    form->nameTextField()->setStringValue("Sales");
    form->doOK();
    settle();
    EXPECT_EQ(requestsTo("POST", "AddCallQueueProject"), 0u);
    EXPECT_FALSE(form->isClosed());
}

TEST_F(ProjectsTest, AnUpdateHandsBackTheSentTextsNotTheReplys) {
    replyJson("POST", "UpdateCallQueueProject", {{"status", "ok"}, {"code", "1"}, {"name", "other"}});
    auto form = openForm(true);
    EXPECT_EQ(form->nameTextField()->stringValue(), "Sales");
    form->descTextField()->setStringValue("Outbound");
    form->doOK();
    const auto request = waitFor("POST", "UpdateCallQueueProject");
    ASSERT_TRUE(request);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(fieldsOf(*request),
              (Pairs{{"lumoro_id", kAgent}, {"name", "Sales"}, {"desc", "Outbound"}, {"project_id", "5"}}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !updated.empty(); }));
    EXPECT_EQ(updated.front(), (std::pair<std::string, std::string>{"Sales", "Outbound"}));
}

TEST_F(ProjectsTest, ADeleteAnsweredOkWithCodeTwoClosesWithoutARefetch) {
    replyJson("GET", "QueueListWithLumoroIDAndProjectID/" + std::string(kAgent) + "/5",
              {{"status", "ok"}, {"queueList", plat::Value::array()}});
    replyJson("POST", "RemoveCallQueueProject", {{"status", "ok"}, {"code", "2"}});
    auto detail = openDetail();
    detail->actionMenu().choose(1);
    ASSERT_NO_FATAL_FAILURE(answerAlert());
    ASSERT_TRUE(waitFor("POST", "RemoveCallQueueProject"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->isClosed(); }));
    EXPECT_TRUE(removed.empty());
}

TEST_F(ProjectsTest, CreatingOrDeletingAQueueFetchesTheProjectsQueuesAgain) {
    const std::string queues = "QueueListWithLumoroIDAndProjectID/" + std::string(kAgent) + "/5";
    replyJson("GET", queues,
              {{"status", "ok"}, {"queueList", plat::Value::array({{{"queue_id", "12"}, {"queue_name", "Returns"},
                                                                     {"status", "Available"}}})}});
    replyJson("POST", "CreateCallQueue", {{"status", "ok"}, {"code", "1"}});
    replyJson("POST", "DeleteCallQueue", {{"status", "ok"}, {"code", "1"}});
    replyJson("POST", "GetQueueMembers", {{"status", "ok"}, {"queueMembers", plat::Value::array()}});
    auto detail = openDetail();
    ASSERT_TRUE(waitFor("GET", queues));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->mProjectQueueArray().size() == 1; }));

    detail->actionMenu().choose(2);
    auto form = presenter.newest<lumoro::addCallQueue>();
    ASSERT_TRUE(form);
    form->queueNameText()->setStringValue("Night");
    form->doOk();
    const auto create = waitFor("POST", "CreateCallQueue");
    ASSERT_TRUE(create);
    EXPECT_EQ(create->field("project_id"), "5");
    ASSERT_TRUE(waitFor("GET", queues, 2));

    detail->tableView().selectRow(0);
    auto queue = presenter.newest<lumoro::callQueueDetail>();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->valueOf("Queue Project"), "Sales");
    queue->actionMenu().choose(1);
    ASSERT_NO_FATAL_FAILURE(answerAlert());
    const auto deleted = waitFor("POST", "DeleteCallQueue");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->field("queue_id"), "12");
    ASSERT_TRUE(waitFor("GET", queues, 3));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return queue->isClosed(); }));
}

TEST_F(ProjectsTest, TheListShowsTheProjectsAndADetailsRemovalFetchesThemAgain) {
    replyJson("GET", "AllCallQueueProject/" + std::string(kAgent) + "/0",
              {{"status", "ok"},
               {"callCenterProjects", plat::Value::array({{{"project_id", "5"}, {"name", nullptr}, {"desc", "Inbound"}},
                                                          {{"project_id", "6"}, {"name", "<b>Outbound</b>"}}})}});
    replyJson("GET", "QueueListWithLumoroIDAndProjectID/" + std::string(kAgent) + "/5",
              {{"status", "ok"}, {"queueList", plat::Value::array()}});
    replyJson("POST", "RemoveCallQueueProject", {{"status", "ok"}, {"code", "1"}});
    auto list = lumoro::openCallCenterProjects(context);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->mCallCenterProjectArray().size() == 2; }));
    auto texts = [&](size_t row) {
        auto view = list->viewForRow(list->tableView(), row);
        return std::dynamic_pointer_cast<plat::TextField>(view->subviews().at(0))->stringValue() + "|" +
               std::dynamic_pointer_cast<plat::TextField>(view->subviews().at(1))->stringValue();
    };
    EXPECT_EQ(texts(0), "|Inbound") << "a null name shows empty";
    EXPECT_EQ(texts(1), "<b>Outbound</b>|") << "markup stays plain text";
    list->tableView().selectRow(0);
    auto detail = presenter.newest<lumoro::callCenterProjectDetail>();
    ASSERT_TRUE(detail);
    detail->actionMenu().choose(1);
    ASSERT_NO_FATAL_FAILURE(answerAlert());
    ASSERT_TRUE(waitFor("GET", "AllCallQueueProject/" + std::string(kAgent) + "/0", 2));
    EXPECT_EQ(list->fetches(), 2);
}

}  // namespace
}  // namespace callcentertest

namespace callcentertest {
namespace {

TEST_F(ProjectsTest, TheActionMenuStaysShownOnASecondClickAndUnmarksItsButtonWhenItCloses) {
    replyJson("GET", "QueueListWithLumoroIDAndProjectID/" + std::string(kAgent) + "/5",
              {{"status", "ok"}, {"queueList", plat::Value::array()}});
    auto detail = openDetail();
    auto& menu = detail->actionMenu();
    ASSERT_EQ(menu.menu()->itemCount(), 3);
    menu.button()->performClick();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return menu.isShown(); }));
    EXPECT_TRUE(menu.isSelected());
    menu.button()->performClick();
    EXPECT_TRUE(menu.isShown());
    EXPECT_TRUE(menu.isSelected());
    menu.choose(0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !menu.isSelected(); }));
    auto form = presenter.newest<lumoro::addCallCenterProject>();
    ASSERT_TRUE(form) << "Update Project opens the form";
    EXPECT_EQ(form->nameTextField()->stringValue(), "Sales");
    EXPECT_EQ(form->doAdd()->title(), lumoro::LocalizedStringTable::lookup("Project.Update"));
}

}  // namespace
}  // namespace callcentertest
