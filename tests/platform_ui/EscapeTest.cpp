// Escape that nothing in a window took: the window's cancel action, else
// its close button's road for a window that has one, else nothing; in a
// text field being edited, the field's text stays; in an alert, its Cancel
// or its only button.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

constexpr unsigned kClosable = WindowStyle::Titled | WindowStyle::Closable;

// One window set-up and what Escape must do to it. The cases are filled by position, so the order
// of these fields matters.
struct EscapeCase {
    const char* name;
    unsigned style;
    bool cancelAction;
    bool closesOnEscape;
    bool closeRefused;  // the close request handler says no
    bool modifier;      // Shift+Escape
    bool expectCancelled, expectShown;
};

}  // namespace

TEST(Escape, TheWindowsCancelItsCloseButtonsRoadOrNothing) {
    const EscapeCase cases[] = {
        {"a cancel action runs, the window is the action's", WindowStyle::Titled, true, true, false, false, true, true},
        {"a cancel action goes before the close button", kClosable, true, true, false, false, true, true},
        {"a close button closes it", kClosable, false, true, false, false, false, false},
        {"the close request handler may refuse", kClosable, false, true, true, false, false, true},
        {"told not to: it stays", kClosable, false, false, false, false, false, true},
        {"no close button, no action: it stays", WindowStyle::Titled, false, true, false, false, false, true},
        {"Shift+Escape is not Escape", kClosable, true, true, false, true, false, true},
    };
    for (const EscapeCase& c : cases) {
        Window window(Rect(100, 100, 200, 120), c.style);
        bool cancelled = false, asked = false;
        // The action just sets a flag and never closes the window, which is why the cases where it
        // runs still expect the window to be shown.
        if (c.cancelAction) window.setCancelAction([&] { cancelled = true; });
        window.setClosesOnEscape(c.closesOnEscape);
        // Returning false keeps the window open. The asked flag tells a refused close apart from
        // one that was never requested, as both leave the window visible.
        window.setCloseRequestHandler([&] {
            asked = true;
            return !c.closeRefused;
        });
        window.makeKeyAndOrderFront();
        synth::keyDown(window, KeyCode::Escape, c.modifier ? ModifierFlag::Shift : 0);
        EXPECT_EQ(cancelled, c.expectCancelled) << c.name;
        EXPECT_EQ(window.isVisible(), c.expectShown) << c.name;
        // The handler is asked exactly when the key is a plain Escape, no cancel action comes
        // first, closing on Escape is on and the window has a close button. A refusal does not
        // change this.
        EXPECT_EQ(asked, !c.cancelAction && c.closesOnEscape && c.style == kClosable && !c.modifier) << c.name;
    }
}

TEST(Escape, InAFieldBeingEditedItReachesTheWindowAndTheTextStays) {
    Window window(Rect(100, 100, 300, 120), WindowStyle::Titled);
    int cancels = 0;
    window.setCancelAction([&] { ++cancels; });
    auto field = std::make_shared<TextField>(Rect(20, 40, 200, 24));
    field->setEditable(true);
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(window.makeFirstResponder(field.get()));
    // Proves that an edit is really under way; without an editor the Escape below would not test
    // the path through a text field.
    ASSERT_NE(field->currentEditor(), nullptr);
    // Typing a letter first gives the field uncommitted text that a cancelled edit could lose.
    synth::keyDown(window, KeyCode::A, ModifierFlag::Shift);
    synth::keyDown(window, KeyCode::Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(field->stringValue(), "A");
}

TEST(Escape, AnAlertSheetEndsWithItsCancelOrItsOnlyButton) {
    struct AlertCase {
        const char* name;
        std::vector<std::string> titles;
        std::vector<long> expected;
    };
    // Return codes count up from kFirstButtonReturn in the order the buttons were added, so Cancel
    // as the second button gives that value plus one. An empty list means that Escape must not
    // answer the alert.
    const AlertCase cases[] = {
        {"Send, Cancel: Cancel", {"Send", "Cancel"}, {Alert::kFirstButtonReturn + 1}},
        {"OK alone: OK", {"OK"}, {Alert::kFirstButtonReturn}},
        {"two without a Cancel: nothing", {"Delete", "Keep"}, {}},
    };
    for (const AlertCase& c : cases) {
        Window parent(Rect(100, 100, 500, 300));
        parent.makeKeyAndOrderFront();
        Alert alert;
        alert.setMessageText("Send this picture?");
        for (const std::string& title : c.titles) alert.addButtonWithTitle(title);
        // Collects every code instead of the last one, so a handler called twice would fail the
        // comparison.
        std::vector<long> codes;
        alert.beginSheetModalForWindow(parent, [&](long code) { codes.push_back(code); });
        ASSERT_TRUE(alert.isShowing()) << c.name;
        synth::keyDown(alert.window(), KeyCode::Escape);
        EXPECT_EQ(codes, c.expected) << c.name;
        EXPECT_EQ(alert.isShowing(), c.expected.empty()) << c.name;
        // Ends the sheet that Escape left open. The handler writes to codes, which is destroyed
        // before the alert, so the sheet must end while codes still exists. The code this adds
        // comes after the comparison and does not count.
        if (alert.isShowing()) alert.pressButton(0);
    }
}
