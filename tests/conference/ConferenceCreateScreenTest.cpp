// The conference creation screen offscreen: the avatar's initial and the
// done button follow the typed name, the video box writes the compose
// result, member rows ignore clicks; a screenshot of the filled screen.

#include <gtest/gtest.h>

#include "ConferenceTestSupport.h"
#include "conference/compose/ComposeActionConferenceBehavior.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/FieldEditor.h"

using namespace lumoro;
using conftest::ConferenceTest;

namespace {

// Runs the conference creation screen inside a real window, with no service request in its tests.
// A test calls show() first, which fills a compose action with picked users, hands it to the
// screen and pushes the screen. It then types, clicks or sends keys through the window as a user
// would. The header, the done button and the action's result must agree after each step, because
// the action is what carries the name and the video choice onward.
class CreateScreenTest : public ConferenceTest {
protected:
    void SetUp() override {
        ConferenceTest::SetUp();
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 480, 520));
        window->makeKeyAndOrderFront();
        navigation = OVViewController::make<OVNavigationController>(plat::Rect(0, 0, 480, 520));
        window->contentView()->addSubview(navigation->view());
        screen = OVViewController::make<ComposeConferenceCreateViewController>(plat::Rect(0, 0, 480, 470));
        action = ComposeAction::make<ComposeActionConferenceBehavior>(links);
    }
    // The result is set before the push because the screen builds its member rows from it when it
    // appears. Users are numbered from 0, so the first has the id 788200.
    void show(size_t members) {
        ComposeResult result;
        for (size_t i = 0; i < members; ++i)
            result.multiObjects.push_back(std::make_shared<SelectUserItem>(
                conftest::user("78820" + std::to_string(i), "Member " + std::to_string(i), "82" + std::to_string(i))));
        action->setResult(result);
        screen->setAction(action);
        navigation->pushViewController(screen, false);
        uitest::pumpFor(0.05);
    }
    CreateConferenceHeaderView& header() { return *screen->headerView(); }
    // This nameField shows the avatar's letter; the field the user types the name in is textView.
    std::string initial() { return header().nameField()->stringValue(); }
    // Text goes through the window's shared field editor, as typed keys do. The editor serves the
    // focused field, so the field has to become first responder first.
    void type(const std::string& text) {
        ASSERT_TRUE(window->makeFirstResponder(header().textView().get()));
        ASSERT_NE(window->fieldEditor(false), nullptr);
        window->fieldEditor(false)->insertText(text);
    }
    // Takes a point in the view's own coordinates and converts it, as mouse events are given in
    // window coordinates.
    void click(plat::View& view, plat::Point inView) {
        plat::Point point = view.convertPointToWindow(inView);
        plat::synth::mouseDown(*window, point);
        plat::synth::mouseUp(*window, point);
        uitest::pumpFor(0.05);
    }

    std::unique_ptr<plat::Window> window;
    std::shared_ptr<OVNavigationController> navigation;
    std::shared_ptr<ComposeConferenceCreateViewController> screen;
    std::shared_ptr<ComposeAction> action;
};

TEST_F(CreateScreenTest, TheNameTurnsDoneOnAndTheAvatarFollowsIt) {
    show(3);
    const std::string placeholder = LocalizedStringTable::lookup("Compose.ConferenceNamePlaceHolder");
    // With no name the avatar falls back on the placeholder's first letter. The comparison takes
    // one byte, so it needs a placeholder that starts with a plain ASCII letter.
    EXPECT_EQ(initial(), placeholder.substr(0, 1));
    EXPECT_TRUE(screen->doneButton()->disable());
    EXPECT_EQ(action->currentViewController(), screen);

    type("Q");
    EXPECT_FALSE(screen->doneButton()->disable());
    EXPECT_EQ(initial(), "Q");
    EXPECT_EQ(action->result().singleObject, "Q");
    type("uarterly Ü");
    EXPECT_EQ(header().chat()->title, "Quarterly Ü");
    screenshot(*window->contentView(), "creation-filled");

    // "Quarterly Ü" has 11 characters but 12 bytes in UTF-8, so 11 deletions empty the field only
    // if each removes a whole character.
    for (int i = 0; i < 11; ++i) window->fieldEditor(false)->doCommand("deleteBackward:");
    EXPECT_EQ(header().textView()->stringValue(), "");
    EXPECT_TRUE(screen->doneButton()->disable());
    EXPECT_EQ(initial(), placeholder.substr(0, 1));
}

TEST_F(CreateScreenTest, TheVideoBoxWritesTheChoiceEvenWithoutAName) {
    show(1);
    click(*header().videoBtn(), {5, 15});
    EXPECT_TRUE(header().hasVideo());
    EXPECT_TRUE(header().videoBtn()->isChecked());
    EXPECT_TRUE(action->result().isVideoConf);
    // The video choice is written without waiting for a name, and it neither invents a name nor
    // turns the done button on.
    EXPECT_EQ(action->result().singleObject, "");
    EXPECT_TRUE(screen->doneButton()->disable());

    // Space on the focused box flips it back.
    ASSERT_TRUE(window->makeFirstResponder(header().videoBtn().get()));
    plat::Event space;
    space.characters = " ";
    header().videoBtn()->keyDown(space);
    EXPECT_FALSE(action->result().isVideoConf);

    // A second use of the screen keeps the box but empties the name.
    type("Kept");
    screen->viewWillAppear(false);
    EXPECT_EQ(header().textView()->stringValue(), "");
    EXPECT_TRUE(screen->doneButton()->disable());
    // Space had already switched the box off, and appearing again leaves it that way.
    EXPECT_FALSE(header().hasVideo());
}

TEST_F(CreateScreenTest, MemberRowsIgnoreClicksAndTheListHoldsThePicks) {
    show(2);
    auto& table = *screen->tableView();
    // Two members and the header, which takes row 0.
    ASSERT_EQ(table.count(), 3u);
    EXPECT_EQ(table.itemAtPosition(0), screen->headerItem());
    // Row 1 sits below the 100-point header in the flipped table.
    click(table, {200, 130});
    EXPECT_FALSE(table.selectedItem());
    EXPECT_EQ(action->result().multiObjects.size(), 2u);
    EXPECT_FALSE(screen->isSelectable(1, table.itemAtPosition(1)));
    EXPECT_EQ(screen->rowHeight(0, table.itemAtPosition(0)), 100);
    EXPECT_EQ(screen->rowHeight(1, table.itemAtPosition(1)), 60);
    // The rows show copies of the picked items.
    EXPECT_NE(table.itemAtPosition(1), action->result().multiObjects[0]);

    // The same screen is pushed again with an empty result: the old member rows must go and only
    // the header is left.
    navigation->goBackWithAnimation(false);
    action->setResult({});
    navigation->pushViewController(screen, false);
    EXPECT_EQ(table.count(), 1u);
}

}  // namespace
