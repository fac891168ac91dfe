// Synthetic keys on an offscreen main window through the key monitor: list
// navigation from text fields, back, close and forward in the right pane,
// the conversation taking the focus, the shortcuts (Ctrl plays the Command
// key, Super the Control key); and the login window keeping its arrow keys.

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/KeyAndMouseRouter.h"
#include "app/MainWindow.h"
#include "app/RoutedPanes.h"
#include "chat/ui/messagelist/MessagesBottomView.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/EmojiExtension.h"
#include "uikit/text/EmojiPicker.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Menu.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/WindowOrdering.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/text/OVSearchTextField.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

namespace {

namespace Key = plat::KeyCode;
namespace Flag = plat::ModifierFlag;

// Stands in for the panes behind the router. The queries answer from fields a test sets, and the
// actions only append their own name to calls, so a test compares which actions ran and in what
// order. No action changes the state: after hideModalView, modal stays true until the test resets
// it.
class RecordingPanes : public lumoro::RoutedPanes {
public:
    bool locked = false;
    bool dialog = false;
    bool conversationInFront = false;
    bool modal = false;
    std::vector<std::string> calls;

    bool isNavigationLocked() const override { return locked; }
    bool hasOpenDialog() const override { return dialog; }
    bool isConversationInFront() const override { return conversationInFront; }
    bool isModalViewActive() const override { return modal; }
    void hideModalView() override { calls.push_back("hideModalView"); }
    void navigationGoBack() override { calls.push_back("navigationGoBack"); }
    void rightButtonAction() override { calls.push_back("rightButtonAction"); }
    void focusConversation() override { calls.push_back("focusConversation"); }
    void showSearchBox() override { calls.push_back("showSearchBox"); }
    void focusLeftPane() override { calls.push_back("focusLeftPane"); }
    void backOrClose() override { calls.push_back("backOrClose"); }
    std::vector<lumoro::KeyStop> keyStops() const override { return stops; }
    // Empty unless a test fills it, so most tests here run with no Tab stops at all. The entries
    // are built from raw view pointers; the test has to keep those views alive while it sends
    // keys.
    std::vector<lumoro::KeyStop> stops;
};

// The current list: notes the arrows it is handed.
class RecordingTable : public lumoro::OVTableView {
public:
    using OVTableView::OVTableView;
    // Holds key codes without their modifiers. Super-Tab therefore shows up here as a plain
    // DownArrow, which proves that the list was handed a translated key and not the Tab.
    std::vector<uint16_t> keys;
    void keyDown(const plat::Event& e) override { keys.push_back(e.keyCode); }
};

// A focus that is no text: notes the keys that reach it.
class PlainFocus : public plat::View {
public:
    using View::View;
    std::vector<uint16_t> keys;
    // Lets the window give this view the focus, which the Plain cases depend on.
    bool acceptsFirstResponder() const override { return true; }
    // Does not call the base class, so a key that arrives here is recorded and goes no further.
    void keyDown(const plat::Event& e) override { keys.push_back(e.keyCode); }
};

// The text fields come empty and filled because the same key routes differently: an up arrow in
// the empty field moves the list, in the filled one it stays. Plain is the one focus whose view
// records what reaches it.
enum class Focus { EmptyField, FilledField, SearchEditor, SearchEditorFilled, Plain };

// GoogleTest makes a new fixture object for each test, so every test starts with its own window,
// views, panes and router. Only the process-wide settings, such as the current table, have to be
// put back by hand.
class KeyRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_unique<plat::UserDefaults>(dir / "defaults.json");
        window = std::make_unique<lumoro::MainWindow>(*defaults, placeholders);
        field = std::make_shared<lumoro::OVTextField>(plat::Rect(10, 10, 200, 24));
        field->setEditable(true);
        search = lumoro::OVView::make<lumoro::OVSearchTextField>(plat::Rect(10, 50, 200, 25));
        plain = std::make_shared<PlainFocus>(plat::Rect(10, 90, 50, 50));
        // The three pointers have different types, so the vector spells out their common base; a
        // bare braced list in the loop would not compile.
        for (const plat::ViewPtr& view : std::vector<plat::ViewPtr>{field, search, plain}) window->contentView()->addSubview(view);
        table = lumoro::OVTableView::makeAs<RecordingTable>(plat::Rect(300, 10, 200, 300));
        // The table enters the window inside its scroll view. A test that wants the list out of
        // sight therefore removes or hides the scroll view, not the table.
        window->contentView()->addSubview(table->scrollView());
        lumoro::OVTableView::setCurrent(table.get());
        window->makeKeyAndOrderFront();

        lumoro::KeyAndMouseRouter::Links links;
        // Both links capture the fixture and read its members when they are called, so the router
        // must be gone before the fixture is.
        links.mainWindow = [this] { return window.get(); };
        links.panes = [this]() -> lumoro::RoutedPanes* { return &panes; };
        router = std::make_unique<lumoro::KeyAndMouseRouter>(links);
        router->install();
    }
    void TearDown() override {
        // The router goes first, while the window and panes its links lead to still exist. The
        // current table is set through a raw pointer outside the fixture, so it is cleared before
        // the fixture releases the table.
        router.reset();
        lumoro::OVTableView::setCurrent(nullptr);
    }

    // Puts the focus on one kind of view, with the text that kind calls for already in place. A
    // failed ASSERT in here returns from this helper only and the calling test runs on, so a test
    // that cannot do without the focus checks it again itself.
    void focusOn(Focus focus) {
        switch (focus) {
            case Focus::EmptyField:
            case Focus::FilledField:
                // Writes the empty string as well as "abc", because the rows of the table test
                // share one field: the text left by a filled row would otherwise turn the next
                // empty row into a filled one.
                field->setStringValue(focus == Focus::FilledField ? std::string("abc") : std::string());
                window->makeFirstResponder(field.get());
                break;
            case Focus::SearchEditor:
            case Focus::SearchEditorFilled:
                search->textField()->setStringValue(focus == Focus::SearchEditorFilled ? std::string("bob") : std::string());
                // The inner field lets the window's first offer of the focus go.
                if (!window->makeFirstResponder(search->textField().get()))
                    window->makeFirstResponder(search->textField().get());
                // The focus belongs to the inner text field, not to the search view around it; the
                // keys of the search rows mean nothing if it is elsewhere.
                ASSERT_EQ(window->firstResponder(), search->textField().get());
                break;
            case Focus::Plain: window->makeFirstResponder(plain.get()); break;
        }
    }

    // Members are destroyed in reverse order: the window goes before the placeholders and the
    // defaults it was built with, and the directory that holds the defaults file goes last. Keep
    // that order when adding a member.
    testsupport::TempDir dir;
    std::unique_ptr<plat::UserDefaults> defaults;
    lumoro::PlaceholderPaneScreens placeholders;
    std::unique_ptr<lumoro::MainWindow> window;
    std::shared_ptr<lumoro::OVTextField> field;
    std::shared_ptr<lumoro::OVSearchTextField> search;
    std::shared_ptr<PlainFocus> plain;
    std::shared_ptr<RecordingTable> table;
    RecordingPanes panes;
    std::unique_ptr<lumoro::KeyAndMouseRouter> router;
};

// All rows run on one window and one router, so a row has to set every pane state it depends on
// and may not count on what the row before it left behind.
TEST_F(KeyRoutingTest, KeysOnTheMainWindowRouteByFocusAndPaneState) {
    struct Case {
        const char* name;
        Focus focus;
        uint16_t key;
        uint64_t flags;
        bool dialog, conversation, modal;
        // The lists are compared whole, so an empty one is a claim too: nothing may have arrived
        // there. A row with three empty lists says that the key moved neither the list nor the
        // panes.
        std::vector<uint16_t> tableKeys;
        std::vector<std::string> paneCalls;
        // What reached a plain focus (Plain rows only).
        std::vector<uint16_t> plainKeys;
    };
    // A key can cause a pane action and still travel on. Escape without a conversation expects
    // focusLeftPane and also Escape in the plain view, while Escape with one expects backOrClose
    // and an empty plain list, so there the router kept the key. The letter A works like the
    // first: the conversation gets the focus and the key is still delivered.
    const Case cases[] = {
        {"up in an empty field moves the list", Focus::EmptyField, Key::UpArrow, 0, false, false, false, {Key::UpArrow}, {}, {}},
        {"up in a filled field stays in the field", Focus::FilledField, Key::UpArrow, 0, false, false, false, {}, {}, {}},
        {"down with no text focus moves the list", Focus::Plain, Key::DownArrow, 0, false, false, false, {Key::DownArrow}, {}, {}},
        {"Super-Tab in the search box moves down even with text", Focus::SearchEditorFilled, Key::Tab, Flag::Control,
         false, false, false, {Key::DownArrow}, {}, {}},
        {"Super-Shift-Tab in the search box passes the Tab", Focus::SearchEditorFilled, Key::Tab,
         Flag::Control | Flag::Shift, false, false, false, {}, {}, {}},
        {"up in the search box editor stays there", Focus::SearchEditor, Key::UpArrow, 0, false, false, false, {}, {}, {}},
        {"Escape with a conversation goes back or closes", Focus::Plain, Key::Escape, 0, true, true, false, {},
         {"backOrClose"}, {}},
        {"Escape without one gives the left pane the focus", Focus::Plain, Key::Escape, 0, false, false, false, {},
         {"focusLeftPane"}, {Key::Escape}},
        {"left in an empty field goes back", Focus::EmptyField, Key::LeftArrow, 0, true, true, false, {},
         {"navigationGoBack"}, {}},
        {"left hides a modal view first", Focus::Plain, Key::LeftArrow, 0, true, true, true, {}, {"hideModalView"}, {}},
        {"left in a filled field moves the caret", Focus::FilledField, Key::LeftArrow, 0, true, true, false, {}, {}, {}},
        {"right goes forward", Focus::Plain, Key::RightArrow, 0, true, true, false, {}, {"rightButtonAction"}, {}},
        {"a letter brings the conversation the focus", Focus::Plain, Key::A, 0, true, true, false, {},
         {"focusConversation"}, {Key::A}},
        {"with Shift the focus stays", Focus::Plain, Key::A, Flag::Shift, true, true, false, {}, {}, {Key::A}},
        {"Ctrl-F shows the conversation's search box", Focus::Plain, Key::F, Flag::Command, true, true, false, {},
         {"showSearchBox"}, {}},
        {"Ctrl-F elsewhere is still taken", Focus::Plain, Key::F, Flag::Command, false, false, false, {}, {}, {}},
        {"Ctrl-Super-Space is taken", Focus::Plain, Key::Space, Flag::Command | Flag::Control, true, true, false, {}, {}, {}},
        {"Ctrl-other keys pass", Focus::Plain, Key::K, Flag::Command, true, true, false, {}, {}, {Key::K}},
    };
    for (const auto& c : cases) {
        // Names the row in the message of a failure, since the EXPECT checks do not stop the loop.
        SCOPED_TRACE(c.name);
        panes.dialog = c.dialog;
        panes.conversationInFront = c.conversation;
        panes.modal = c.modal;
        // The records are emptied before the focus moves, so a pane call caused by the focus
        // change would fail the row just as one caused by the key would.
        panes.calls.clear();
        table->keys.clear();
        plain->keys.clear();
        focusOn(c.focus);
        plat::synth::keyDown(*window, c.key, c.flags);
        EXPECT_EQ(table->keys, c.tableKeys);
        EXPECT_EQ(panes.calls, c.paneCalls);
        // In the other rows the plain view is not the focus, and their last list is left empty
        // without saying anything about it.
        if (c.focus == Focus::Plain) {
            EXPECT_EQ(plain->keys, c.plainKeys);
        }
    }
}

// With another tab in front the conversation list is out of the window: the
// arrows reach the focus, not a list the user does not see.
TEST_F(KeyRoutingTest, TheArrowsLeaveAListOutOfSightAlone) {
    // The table stays the current list after this; only its place in the window is gone. Being
    // current is therefore not enough for the router to hand it the arrows.
    table->scrollView()->removeFromSuperview();
    focusOn(Focus::Plain);
    plat::synth::keyDown(*window, Key::DownArrow);
    plat::synth::keyDown(*window, Key::UpArrow);
    EXPECT_TRUE(table->keys.empty());
    EXPECT_EQ(plain->keys, (std::vector<uint16_t>{Key::DownArrow, Key::UpArrow}));
    // The second way to be out of sight: the list is back in the window but hidden. The table's
    // record was never cleared, so the check below covers all three arrows.
    window->contentView()->addSubview(table->scrollView());
    table->scrollView()->setHidden(true);
    plat::synth::keyDown(*window, Key::DownArrow);
    EXPECT_TRUE(table->keys.empty());
}

TEST_F(KeyRoutingTest, TheFilledFieldGetsItsArrowAndEscapeClearsTheSearchText) {
    focusOn(Focus::FilledField);
    // The range is location and length: {3, 0} is a caret behind "abc" with nothing selected. One
    // left arrow must bring it to 2, which happens only if the key gets past the router to the
    // editor.
    field->currentEditor()->setSelectedRange({3, 0});
    plat::synth::keyDown(*window, Key::LeftArrow);
    EXPECT_EQ(field->currentEditor()->selectedRange().location, 2);

    // The pane state is the same as in the table row where Escape at a plain focus calls
    // focusLeftPane. With "bob" in the search box the key must empty the box instead and leave the
    // panes alone.
    focusOn(Focus::SearchEditorFilled);
    ASSERT_EQ(window->firstResponder(), search->textField().get());
    plat::synth::keyDown(*window, Key::Escape);
    EXPECT_EQ(search->stringValue(), "");
    // Nothing cleared the calls in between, so this speaks for the left arrow in the filled field
    // as well as for Escape.
    EXPECT_TRUE(panes.calls.empty());
}

// A picker with one bare screen. It keeps the insert callback it is given, so the test can play
// the user's choice by calling it; the callback is empty until somebody sets it.
class OneScreenPicker : public lumoro::EmojiPicker {
public:
    std::shared_ptr<lumoro::OVViewController> viewController() override { return screen; }
    void setInsertEmoji(InsertEmoji callback) override { insert = std::move(callback); }
    bool hasRecentlyUsedEmoji() const override { return false; }
    void selectBottomTab(Tab) override {}
    std::shared_ptr<lumoro::OVViewController> screen = lumoro::OVViewController::make(plat::Rect(0, 0, 300, 200));
    InsertEmoji insert;
};

TEST_F(KeyRoutingTest, CtrlSuperSpaceOpensThePickerInTheComposerButNotInTheSearchBox) {
    auto picker = std::make_shared<OneScreenPicker>();
    // The maker hands out the same picker each time, so the test can look at the very screen that
    // was opened. The setting is process-wide and holds the picker, hence the reset at the end.
    lumoro::EmojiPicker::setMaker([picker] { return picker; });
    auto bar = lumoro::OVView::make<lumoro::MessagesBottomView>(plat::Rect(0, 200, 600, 60));
    window->contentView()->addSubview(bar);
    focusOn(Focus::SearchEditor);
    plat::synth::keyDown(*window, Key::Space, Flag::Command | Flag::Control);
    EXPECT_FALSE(picker->screen->popover()) << "no picker over the search box";

    // Focusing the bar passes the focus on to its input, and the shortcut is meant for that input,
    // so the next line checks where the focus really landed.
    bar->becomeFirstResponder();
    ASSERT_EQ(window->firstResponder(), bar->input().get());
    plat::synth::keyDown(*window, Key::Space, Flag::Command | Flag::Control);
    auto popover = lumoro::EmojiExtension::emojiPopover(*bar->input());
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isShown());
    // The popover found through the input and the one the picker's screen knows must be the same
    // object, so the shortcut opened this picker and not some other popover.
    EXPECT_EQ(picker->screen->popover(), popover);
    ASSERT_TRUE(picker->insert);
    // Plays the pick of an emoji: the callback alone has to bring the text into the composer.
    picker->insert("😀");
    EXPECT_EQ(bar->inputMessageString(), "😀");
    popover->close();
    lumoro::EmojiPicker::setMaker(nullptr);
}

// Tab and Shift-Tab go round the stops (a focus outside them starts at the
// first or the last); from a field that is no stop Tab stays with the field.
TEST_F(KeyRoutingTest, TabGoesRoundTheStopsAndLeavesOtherFieldsTheirTab) {
    auto second = std::make_shared<PlainFocus>(plat::Rect(80, 90, 50, 50));
    window->contentView()->addSubview(second);
    // The order in this list is the order of the round, whatever the places of the views in the
    // window.
    panes.stops = {{plain.get(), plain.get(), "first"}, {second.get(), second.get(), "second"}};
    // With no focus the first Tab has no stop to start from and must land on the first one.
    window->makeFirstResponder(nullptr);
    plat::synth::keyDown(*window, Key::Tab);
    EXPECT_EQ(window->firstResponder(), plain.get());
    plat::synth::keyDown(*window, Key::Tab);
    EXPECT_EQ(window->firstResponder(), second.get());
    plat::synth::keyDown(*window, Key::Tab);
    EXPECT_EQ(window->firstResponder(), plain.get()) << "round again";
    // The focus is on the first stop here, so going backwards has to wrap to the last.
    plat::synth::keyDown(*window, Key::Tab, Flag::Shift);
    EXPECT_EQ(window->firstResponder(), second.get());
    EXPECT_TRUE(plain->keys.empty() && second->keys.empty()) << "the router took every Tab";
    // The filled field is not in the list of stops. Where its Tab leads is left open; it must just
    // not jump into the round.
    focusOn(Focus::FilledField);
    plat::synth::keyDown(*window, Key::Tab);
    EXPECT_NE(window->firstResponder(), plain.get());
    EXPECT_NE(window->firstResponder(), second.get());
}

// A stop that takes its own keys (a toolbar button, the tab strip) gets its
// side arrows, Return and Space; the panes get them from any other stop.
TEST_F(KeyRoutingTest, AStopThatOwnsItsKeysGetsItsArrowsReturnAndSpace) {
    // Both passes use the same view, focus and keys. Only the last value of the stop differs, so
    // any difference in the result comes from it.
    for (const bool owns : {true, false}) {
        SCOPED_TRACE(owns ? "owns its keys" : "a pane's stop");
        panes.stops = {{plain.get(), plain.get(), "the stop", owns}};
        panes.calls.clear();
        plain->keys.clear();
        panes.conversationInFront = true;
        focusOn(Focus::Plain);
        for (const uint16_t key : {Key::LeftArrow, Key::RightArrow, Key::Return, Key::Space})
            plat::synth::keyDown(*window, key);
        if (owns) {
            EXPECT_EQ(plain->keys, (std::vector<uint16_t>{Key::LeftArrow, Key::RightArrow, Key::Return, Key::Space}));
            EXPECT_TRUE(panes.calls.empty());
        } else {
            // Return and Space at such a stop act as a letter does, each giving the conversation
            // the focus, hence the name twice.
            EXPECT_EQ(panes.calls, (std::vector<std::string>{"navigationGoBack", "rightButtonAction", "focusConversation",
                                                              "focusConversation"}));
        }
    }
}

// The lock wins over every other route. In the table test a Down at this focus goes to the list
// and is kept from the view; here all three keys must arrive at the view, in order.
TEST_F(KeyRoutingTest, NothingIsReroutedWhileTheNavigationMoves) {
    panes.locked = true;
    panes.dialog = true;
    focusOn(Focus::Plain);
    for (uint16_t key : {Key::Escape, Key::LeftArrow, Key::DownArrow}) plat::synth::keyDown(*window, key);
    EXPECT_TRUE(panes.calls.empty());
    EXPECT_TRUE(table->keys.empty());
    EXPECT_EQ(plain->keys, (std::vector<uint16_t>{Key::Escape, Key::LeftArrow, Key::DownArrow}));
}

// F10 opens the menu bar whatever holds the keyboard (a list would keep it),
// and reaches no view; Shift+F10 does not; without a bar F10 goes on.
TEST_F(KeyRoutingTest, F10OpensTheMenuBarWhereverTheFocusIs) {
    focusOn(Focus::Plain);
    plat::synth::keyDown(*window, Key::F10);
    EXPECT_EQ(plain->keys, std::vector<uint16_t>{Key::F10}) << "no bar yet: the key goes on";
    plain->keys.clear();
    auto menu = plat::Menu::make("Help");
    menu->addItem(plat::MenuItem::make("About"));
    auto top = plat::MenuItem::make("Help");
    top->setSubmenu(menu);
    auto bar = plat::Menu::make();
    bar->addItem(top);
    std::vector<std::string> asked;
    // The callback is asked about an item when its menu opens, so "About" in this list is the sign
    // that the bar really opened.
    window->setMainMenu(bar, [&asked](const plat::MenuItem& item) {
        asked.push_back(item.title());
        return true;
    });
    // Sent before the plain F10, while the list is still empty, so that any entry could come only
    // from the Shift key press.
    plat::synth::keyDown(*window, Key::F10, Flag::Shift);
    EXPECT_TRUE(asked.empty()) << "Shift+F10 opened the bar";
    plat::synth::keyDown(*window, Key::F10);
    EXPECT_TRUE(uitest::pumpUntil([&] { return asked == std::vector<std::string>{"About"}; }, 5)) << "F10 opened no menu";
    // The record was cleared after the first F10, and it keeps no modifiers. One entry is the
    // Shift press; a second would mean that the plain F10 also reached the view.
    EXPECT_EQ(plain->keys, std::vector<uint16_t>{Key::F10}) << "only Shift+F10 reached the focus";
    // The callback refers to a local variable of this test, so it must be taken out before the
    // test returns.
    window->setMainMenu(nullptr, nullptr);
}

// Calls the router directly: true lets the click through, false drops it. The main window is a
// process-wide setting and is cleared again because this window ends with the test.
TEST_F(KeyRoutingTest, ClicksOnTheMainWindowAreDroppedWhileItTakesNoEvents) {
    plat::setMainWindow(window.get());
    plat::Event click;
    click.type = plat::EventType::LeftMouseDown;
    click.window = window.get();
    click.locationInWindow = {30, 20};
    EXPECT_TRUE(router->routeMouse(click));
    window->setAcceptEvents(false);
    EXPECT_FALSE(router->routeMouse(click));
    plat::setMainWindow(nullptr);
}

// The login window signs in on Return and keeps its arrow keys: with no
// main window there is no pane to move.
class LoginKeyTest : public apptest::ShellTest {};

TEST_F(LoginKeyTest, ArrowKeysReachTheLoginFieldsAndReturnSignsInOnce) {
    launch();
    auto& screen = loginScreen();
    plat::Window& login = *delegate->loginWindow();
    auto& name = screen.userNameField();
    name.setStringValue("alice");
    login.makeFirstResponder(&name);
    ASSERT_TRUE(name.currentEditor());
    // Five is the end of "alice". Two left arrows lead to 3 and one right arrow to 4, so each key
    // moved the caret exactly once.
    name.currentEditor()->setSelectedRange({5, 0});
    plat::synth::keyDown(login, Key::LeftArrow);
    plat::synth::keyDown(login, Key::LeftArrow);
    EXPECT_EQ(name.currentEditor()->selectedRange().location, 3);
    plat::synth::keyDown(login, Key::RightArrow);
    EXPECT_EQ(name.currentEditor()->selectedRange().location, 4);

    screen.passwordField().setStringValue("alice-pw");
    login.makeFirstResponder(&screen.passwordField());
    plat::synth::keyDown(login, Key::Return);
    // The main window appears only after the sign-in has run its course, so the test keeps the
    // event loop going, for a limited time, before it counts the requests.
    ASSERT_TRUE(uitest::pumpUntil([&] { return delegate->mainWindow() != nullptr; }, 10));
    // The screen's own Return found the chain running: one sign-in.
    EXPECT_EQ(service.requestsTo("POST", "/restapi/oauth/token/pbx/").size(), 1u);
}

}  // namespace
