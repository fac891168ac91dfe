// The ring-group form and its member picker: a create sends the name, the
// strategy value and the members' extensions in order; an empty name alerts
// and sends nothing while blanks go as typed; each refusal code shows its
// alert and keeps the form, the others close it; picked users already
// listed are skipped; "-" removes the first entry of a doubled extension;
// the picker clears every mark when it opens and hands over only users
// marked at Done.

#include <optional>
#include <string>
#include <vector>

#include "CallCenterFixture.h"
#include "callcenter/RingGroupMembers.h"
#include "callcenter/addRingGroups.h"
#include "callcenter/addRingGroupsMember.h"
#include "foundation/LocalizedStringTable.h"

namespace callcentertest {
namespace {

using lumoro::LocalizedStringTable;
using lumoro::RingGroupMember;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// With an empty last name the member's name ends in a blank, so Ann is expected as "Ann " in the
// member lists.
std::shared_ptr<lumoro::lumDirectoryUser> extensionUser(const std::string& id, const std::string& first,
                                                        const std::string& ext) {
    auto made = std::make_shared<lumoro::lumDirectoryUser>();
    made->lumUserId_ = id;
    made->firstname = first;
    made->lastname = "";
    made->ext = ext;
    return made;
}

// The messages of the alerts shown now.
std::vector<std::string> alertMessages() {
    std::vector<std::string> messages;
    for (const auto& alert : lumoro::callcenter::shownAlerts()) messages.push_back(alert->messageText());
    return messages;
}

class RingGroupFormTest : public CallCenterTest {
protected:
    RingGroupFormTest() {
        // The order counts: the picker's rows follow it, so rows 0, 1 and 2 in the tests are Ann,
        // Ben and Cy.
        users = {extensionUser("u1", "Ann", "1001"), extensionUser("u2", "Ben", "1002"), extensionUser("u3", "Cy", "1003")};
    }
    std::shared_ptr<lumoro::addRingGroups> createForm() {
        auto form = lumoro::OVViewController::make<lumoro::addRingGroups>(context);
        // Records the values the form reports, so a test can check both that the handler ran and
        // how often.
        form->setMCreatRingGroupsCallBack([this](int value) { created.push_back(value); });
        presenter.presentModal(form);
        return form;
    }
    // Builds an update form by hand, without a detail window. The mode, record, members and
    // handler are set before presenting, because the form takes its title, name and strategy from
    // them when it opens.
    std::shared_ptr<lumoro::addRingGroups> updateForm(const std::string& strategy, std::vector<RingGroupMember> members) {
        auto record = std::make_shared<lumoro::ringGroupModel>();
        record->ring_group_id = "r7";
        record->call_ring_name = "Front";
        record->call_ring_strategy = strategy;
        auto form = lumoro::OVViewController::make<lumoro::addRingGroups>(context);
        form->setIsUpdate(true);
        form->setMRingGroupModel(record);
        form->setMembersArray(std::move(members));
        form->setMUpdateInfoCallBack(
            [this](const std::string& name, const std::string& strategy, const std::vector<RingGroupMember>& list) {
                updated.push_back({name, strategy, list});
            });
        presenter.presentModal(form);
        return form;
    }
    // Opens the picker from the form, marks those rows and confirms.
    void pick(lumoro::addRingGroups& form, const std::vector<long>& rows) {
        // The assertion below makes this helper return early without stopping the test that called
        // it, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        form.addMember();
        auto picker = presenter.newest<lumoro::addRingGroupsMember>();
        ASSERT_TRUE(picker);
        // Selecting a row toggles its mark, so a row given twice would end up unmarked. An empty
        // list confirms the picker with nothing marked.
        for (long row : rows) picker->tableView().selectRow(row);
        picker->doOk();
        EXPECT_TRUE(picker->isClosed());
    }
    // What the update handler was given, copied so that it can be checked after the form has
    // closed.
    struct Updated {
        std::string name, strategy;
        std::vector<RingGroupMember> members;
    };
    std::vector<int> created;
    std::vector<Updated> updated;
};

TEST_F(RingGroupFormTest, ACreateSendsNameAllRingAndTheExtensionsInOrder) {
    replyJson("POST", "CreateRingGroup", {{"status", "ok"}, {"code", "1"}});
    auto form = createForm();
    EXPECT_EQ(form->title(), LocalizedStringTable::lookup("addRingGroups"));
    EXPECT_EQ(form->strategyBtn()->title(), LocalizedStringTable::lookup("All Ring"));
    // Picks all three, so the request can show that the extensions keep the picker's order.
    ASSERT_NO_FATAL_FAILURE(pick(*form, {0, 1, 2}));
    ASSERT_EQ(form->membersArray().size(), 3u);
    EXPECT_EQ(form->membersArray()[1], (RingGroupMember{"Ben ", "1002", "u2"}));
    form->groupNameText()->setStringValue("Front");
    form->doSave();
    const auto request = waitFor("POST", "CreateRingGroup");
    ASSERT_TRUE(request);
    // The fields are compared as a list of pairs, so their order and the absence of further fields
    // are checked too. The untouched strategy goes out as "0", and the extensions are joined by
    // commas without blanks.
    EXPECT_EQ(fieldsOf(*request), (Pairs{{"lumoro_id", kAgent},
                                         {"call_ring_name", "Front"},
                                         {"call_ring_strategy", "0"},
                                         {"member_list", "1001,1002,1003"}}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return form->isClosed(); }));
    EXPECT_EQ(created, std::vector<int>{1});
}

TEST_F(RingGroupFormTest, AnEmptyNameAlertsAndSendsNothingWhileBlanksGoAsTyped) {
    // Registered before the first save although that one must send nothing: the later save with
    // blanks needs the answer.
    replyJson("POST", "CreateRingGroup", {{"status", "ok"}});
    auto form = createForm();
    form->doSave();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{LocalizedStringTable::lookup("ring members or ring name not null.")});
    EXPECT_EQ(lumoro::callcenter::shownAlerts().front()->informativeText(), LocalizedStringTable::lookup("Try again"));
    EXPECT_EQ(lumoro::callcenter::shownAlerts().front()->buttonTitles(),
              std::vector<std::string>{LocalizedStringTable::lookup("sure")});
    // Gives a request sent by mistake the time to arrive. Without it, the count of zero would hold
    // simply because nothing had been delivered yet.
    settle();
    EXPECT_EQ(requestsTo("POST", "CreateRingGroup"), 0u);
    EXPECT_FALSE(form->isClosed());
    // Three blanks are not an empty name: they pass the check and are sent without trimming.
    form->groupNameText()->setStringValue("   ");
    form->doSave();
    const auto request = waitFor("POST", "CreateRingGroup");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("call_ring_name"), "   ");
    EXPECT_EQ(request->field("member_list"), "") << "an empty member list is the service's to judge";
}

TEST_F(RingGroupFormTest, EachReplyEitherAlertsAndKeepsTheFormOrClosesIt) {
    // One row per reply. The text in front names the case in the trace, so a failure inside the
    // loop can be told from the others.
    struct Case {
        const char* what;
        bool update;
        Reply reply;
        std::optional<std::string> alertKey;  // none: the form closes
        bool reports;                          // the mode's handler is called
    };
    // The same code can mean different things in the two modes: 5 keeps an update form open with
    // an alert, but closes a create form and reports. One code is sent as a number, since it has
    // to be read like the text "2".
    const std::vector<Case> cases{
        {"create refused, code 4", false, Reply::json({{"status", "failed"}, {"code", "4"}}), "ring name repeate", false},
        {"create refused, code 2", false, Reply::json({{"status", "failed"}, {"code", 2}}), "Add this number failure", false},
        {"create refused, code 3", false, Reply::json({{"status", "failed"}, {"code", "3"}}),
         "ring members or ring name not null.", false},
        {"create refused, code 5", false, Reply::json({{"status", "failed"}, {"code", "5"}}), std::nullopt, true},
        {"create refused, unknown code", false, Reply::json({{"status", "failed"}, {"code", "9"}}), std::nullopt, true},
        {"create answered with no JSON", false, Reply::text("<html>oops</html>", "text/html", 500), std::nullopt, false},
        {"update refused, code 2", true, Reply::json({{"status", "failed"}, {"code", "2"}}), "update ring group failure",
         false},
        {"update refused, code 5", true, Reply::json({{"status", "failed"}, {"code", "5"}}),
         "ring group name has not exist.", false},
        {"update accepted, any code", true, Reply::json({{"status", "ok"}, {"code", "7"}}), std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.update ? "UpdateRingGroup" : "CreateRingGroup";
        service.reply("POST", "/php/" + path, c.reply);
        created.clear();
        updated.clear();
        // Both modes end up with one member: the update form starts with Ann, while the create
        // form picks row 1, Ben. The check on the kept entries can thus be the same for both.
        auto form = c.update ? updateForm("0", {{"Ann ", "1001", "u1"}}) : createForm();
        form->groupNameText()->setStringValue("Sales");
        if (!c.update) ASSERT_NO_FATAL_FAILURE(pick(*form, {1}));
        form->doSave();
        // Waits for the reply and not for the form to close, because in the alert cases it stays
        // open and such a wait would run out.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return form->replies() == 1; }));
        if (c.alertKey) {
            EXPECT_EQ(alertMessages(), std::vector<std::string>{LocalizedStringTable::lookup(*c.alertKey)});
            EXPECT_FALSE(form->isClosed());
            EXPECT_EQ(form->groupNameText()->stringValue(), "Sales");
            EXPECT_EQ(form->membersArray().size(), 1u) << "the entries stay";
            // The alerts are listed in one shared place. Dismissing them here keeps the next case
            // from finding this one's message among its own.
            for (const auto& alert : lumoro::callcenter::shownAlerts()) alert->pressButton(0);
            form->close();
        } else {
            EXPECT_TRUE(alertMessages().empty());
            EXPECT_TRUE(form->isClosed());
        }
        // Adding both lists up also catches a call to the handler of the wrong mode or a double
        // call. An unreadable create reply closes the form but must leave the sum at 0.
        const size_t reports = created.size() + updated.size();
        EXPECT_EQ(reports, c.reports ? 1u : 0u);
        if (c.update && c.reports) {
            EXPECT_EQ(updated.front().name, "Sales");
            EXPECT_EQ(updated.front().strategy, "0");
            EXPECT_EQ(updated.front().members.size(), 1u);
        }
        // Lets work still queued from this case run before the next one sets its own reply.
        testsupport::pumpFor(0.01);
    }
}

TEST_F(RingGroupFormTest, AnUpdateSendsTheRecordsIdAndAnUnknownStrategyAsOrderRing) {
    replyJson("POST", "UpdateRingGroup", {{"status", "ok"}, {"code", "1"}});
    // Three kinds of entry: one with its extension, one that has nothing but the id of a known
    // user, and one whose id nobody has.
    auto form = updateForm("7", {{"Ann ", "1001", "u1"}, {"", "", "u3"}, {"", "", "nobody"}});
    EXPECT_EQ(form->title(), LocalizedStringTable::lookup("updateRingGroups"));
    EXPECT_EQ(form->groupNameText()->stringValue(), "Front");
    EXPECT_FALSE(form->strategyStr()) << "a strategy neither \"0\" nor \"1\" is no choice";
    form->doSave();
    const auto request = waitFor("POST", "UpdateRingGroup");
    ASSERT_TRUE(request);
    // Having no choice is sent as "1", although the record said "7". Ann gives 1001 directly and
    // "u3" is resolved to 1003. The unknown entry leaves no empty place, so there is no trailing
    // comma in "1001,1003".
    EXPECT_EQ(fieldsOf(*request), (Pairs{{"lumoro_id", kAgent},
                                         {"ring_group_id", "r7"},
                                         {"call_ring_name", "Front"},
                                         {"call_ring_strategy", "1"},
                                         {"member_list", "1001,1003"}}))
        << "an entry without an extension is found by its user id; one found nowhere adds nothing";
}

TEST_F(RingGroupFormTest, TheStrategyButtonTogglesBetweenTheTwoLabels) {
    // "x" is neither known value, so the form opens without a choice and the first press has to
    // settle on one of the labels.
    auto form = updateForm("x", {});
    form->strategyBtnClick();
    EXPECT_EQ(form->strategyStr(), LocalizedStringTable::lookup("Order Ring")) << "one press from no choice";
    EXPECT_EQ(form->strategyBtn()->title(), LocalizedStringTable::lookup("Order Ring"));
    form->strategyBtnClick();
    EXPECT_EQ(form->strategyStr(), LocalizedStringTable::lookup("All Ring"));
    // A record with "1" opens with Order Ring already chosen, without a press.
    auto orderRing = updateForm("1", {});
    EXPECT_EQ(orderRing->strategyStr(), LocalizedStringTable::lookup("Order Ring"));
}

TEST_F(RingGroupFormTest, PickedUsersAlreadyListedAreSkipped) {
    auto form = updateForm("0", {{"Ann ", "1001", "u1"}});
    // Ann is marked although the form already lists her. She is passed over and Ben is added
    // behind her, so the order of the existing entries stays.
    ASSERT_NO_FATAL_FAILURE(pick(*form, {0, 1}));
    ASSERT_EQ(form->membersArray().size(), 2u);
    EXPECT_EQ(form->membersArray()[0].detail, "1001");
    EXPECT_EQ(form->membersArray()[1].detail, "1002");
    ASSERT_NO_FATAL_FAILURE(pick(*form, {}));
    EXPECT_EQ(form->membersArray().size(), 2u) << "confirming no mark leaves the list";
}

TEST_F(RingGroupFormTest, RemovingADoubledExtensionRemovesTheFirstWhicheverRowWasPressed) {
    auto form = updateForm("0", {{"Ann ", "1001", "u1"}, {"Ben ", "1002", "u2"}, {"Ann again", "1001", "u9"}});
    // Presses the button of the last row, "Ann again" with 1001. The search by extension starts at
    // the top and meets "Ann " in row 0 first, so that entry goes and the pressed one stays.
    form->clickButton(2);
    ASSERT_EQ(form->membersArray().size(), 2u);
    EXPECT_EQ(form->membersArray()[0].name, "Ben ");
    EXPECT_EQ(form->membersArray()[1].name, "Ann again");
    settle();
    EXPECT_EQ(requestsTo("POST", "UpdateRingGroup"), 0u) << "removing sends nothing";
}

TEST_F(RingGroupFormTest, ThePickerClearsEveryMarkAndHandsOverOnlyUsersMarkedAtDone) {
    // The marks sit on the shared user objects and so outlive a picker. They are set here as if
    // left by an earlier one, and opening the picker has to clear them.
    for (const auto& u : users) u->isSelect = true;
    std::vector<int> reports;
    auto picker = lumoro::OVViewController::make<lumoro::addRingGroupsMember>(context);
    picker->setCallback([&reports](int value) { reports.push_back(value); });
    presenter.presentModal(picker);
    for (const auto& u : users) EXPECT_FALSE(u->isSelect);
    picker->tableView().selectRow(0);
    picker->tableView().selectRow(1);
    picker->tableView().selectRow(0);  // Ann again: unmarked
    picker->doOk();
    // A single report for the whole confirmation, not one per user. The picked members are not
    // part of it and are read from the picker afterwards.
    EXPECT_EQ(reports, std::vector<int>{1});
    EXPECT_EQ(picker->mMemberArr(), (std::vector<RingGroupMember>{{"Ben ", "1002", "u2"}}));
    EXPECT_TRUE(picker->isClosed());

    // Second round with a fresh picker: confirming without a mark still closes the window but
    // doesn't call the handler, so a form has nothing to merge.
    reports.clear();
    auto empty = lumoro::OVViewController::make<lumoro::addRingGroupsMember>(context);
    empty->setCallback([&reports](int value) { reports.push_back(value); });
    presenter.presentModal(empty);
    empty->doOk();
    EXPECT_TRUE(reports.empty()) << "nothing marked: no report";
    EXPECT_TRUE(empty->isClosed());
}

// Needs neither context nor window, hence no fixture. The extension and id are never set and come
// out as empty texts, while the name is still built as "Dee" plus a blank plus an empty last name.
TEST(RingGroupMembers, AUserWithoutExtensionOrIdGivesEmptyTexts) {
    lumoro::lumDirectoryUser user;
    user.firstname = "Dee";
    user.lastname = "";
    EXPECT_EQ(lumoro::callcenter::memberOfUser(user), (RingGroupMember{"Dee ", "", ""}));
}

}  // namespace
}  // namespace callcentertest
