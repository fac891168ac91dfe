// The placeholder text view (placeholder drawing, single-line mode) and the
// expanding text view (action key on release, clearing, resizing its
// enclosing scroll view, a failing action logged).

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVTextView.h"
#include "uikit/text/SJExpandingTextView.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
namespace KeyCode = plat::KeyCode;
using plat::Rect;

namespace {

// Judges darkness by the red channel alone, which is enough for dark text on a light ground.
int darkPixels(const plat::Image& image) {
    int dark = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixelAt(x, y).red < 0.6) ++dark;
    return dark;
}

// Notes the call before throwing, so a failing action is still counted. The description is the
// text expected in the log line about the failure.
class Target : public SJActionTarget {
public:
    void performAction(const std::string& action, SJExpandingTextView* sender) override {
        calls.push_back({action, sender});
        if (fail) throw std::runtime_error("no such action");
    }
    std::string description() const override { return "<Target>"; }
    std::vector<std::pair<std::string, SJExpandingTextView*>> calls;
    bool fail = false;
};

// Sends a key-up with no key-down before it, so Return types no newline and whatever happens comes
// from the release.
void release(plat::Window& window, uint16_t key) {
    plat::Event e;
    e.type = plat::EventType::KeyUp;
    e.keyCode = key;
    window.sendEvent(e);
}

}  // namespace

TEST(OVTextView, PlaceholderShowsOnlyWhileEmpty) {
    auto view = std::make_shared<OVTextView>(Rect(0, 0, 160, 40));
    EXPECT_EQ(view->placeholderPoint(), (plat::Point{5, -1}));
    // Serves as the base for the later counts, so dark pixels the empty view may draw by itself do
    // not matter.
    int blank = darkPixels(*view->snapshot());
    view->setPlaceholderStr(std::string("Say something"));
    view->setNeedsDisplay(true);
    int withPlaceholder = darkPixels(*view->snapshot());
    EXPECT_GT(withPlaceholder, blank + 20);
    view->setString("x");
    // A single x has far fewer dark pixels than the placeholder; were the placeholder still drawn
    // beneath it, the count would not drop.
    EXPECT_LT(darkPixels(*view->snapshot()), withPlaceholder);

    view->setString("");
    view->setPlaceholderColor(plat::Color::white(1));  // drawn, but invisible on white
    EXPECT_EQ(darkPixels(*view->snapshot()), blank);
}

TEST(OVTextView, SingleLineModeIgnoresNewlineCommandsButPastesLineBreaks) {
    plat::Window window(Rect(0, 0, 200, 100));
    auto view = std::make_shared<OVTextView>(Rect(0, 0, 160, 40));
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    window.makeFirstResponder(view.get());
    view->setSingleLineMode(true);
    view->insertText("a");
    // Return is tried plain and with three modifiers, so that newline commands bound to a modified
    // Return are covered too.
    for (uint64_t flags : {uint64_t(0), plat::ModifierFlag::Option, plat::ModifierFlag::Control, plat::ModifierFlag::Shift})
        plat::synth::keyDown(window, KeyCode::Return, flags);
    EXPECT_EQ(view->string(), "a");
    // The mode stops newline commands, not text that contains a line break, so the pasted "\n"
    // stays in the string.
    plat::Pasteboard::general().setString("b\nc");
    plat::synth::keyDown(window, KeyCode::V, plat::ModifierFlag::Command);
    EXPECT_EQ(view->string(), "ab\nc");
    view->setSingleLineMode(false);
    plat::synth::keyDown(window, KeyCode::Return);
    EXPECT_EQ(view->string(), "ab\nc\n");
}

TEST(SJExpandingTextView, ActionKeyReleaseRunsTheActionThenClears) {
    plat::Window window(Rect(0, 0, 300, 200));
    auto view = std::make_shared<SJExpandingTextView>(Rect(0, 0, 200, 40));
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    window.makeFirstResponder(view.get());
    auto target = std::make_shared<Target>();
    view->setAction("send:", target);

    release(window, KeyCode::KeypadEnter);  // actionKey 0 means Return only
    EXPECT_TRUE(target->calls.empty());
    // Starts after the ignored key and lives to the end of the test, so the same capture also sees
    // the failure logged further down.
    plat::log::Capture log;
    release(window, KeyCode::Return);
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(target->calls[0].second, view.get());  // a trailing colon passes the view
    EXPECT_TRUE(log.contains("[Line ") && log.contains("] Enter"));

    // Without the trailing colon the action is called with a null sender, so a target must not
    // count on getting the view.
    view->setAction("send", target);
    // The new key takes the place of Return instead of joining it: the next Return neither runs
    // the action nor clears "hello".
    view->setActionKey(KeyCode::KeypadEnter);
    view->setClearsTextOnEnter(true);
    view->insertText("hello");
    release(window, KeyCode::Return);
    EXPECT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(view->string(), "hello");
    release(window, KeyCode::KeypadEnter);
    ASSERT_EQ(target->calls.size(), 2u);
    EXPECT_EQ(target->calls[1].second, nullptr);
    EXPECT_EQ(view->string(), "");

    // A failing action is logged; the view goes on and still clears.
    target->fail = true;
    // The previous release emptied the view, so new text is needed for the final check to show
    // that clearing also follows a failed action.
    view->insertText("again");
    release(window, KeyCode::KeypadEnter);
    EXPECT_TRUE(log.contains("SJExpandingTextView: Unable to performSelector: . Selector 'send'. Object: '<Target>'"));
    EXPECT_EQ(view->string(), "");
}

TEST(SJExpandingTextView, ResizesTheEnclosingScrollViewOnlyForWideEnoughText) {
    plat::Window window(Rect(0, 0, 400, 300));
    auto scroll = std::make_shared<plat::ScrollView>(Rect(0, 0, 300, 50));
    auto view = std::make_shared<SJExpandingTextView>(Rect(0, 0, 300, 50));
    view->setVerticallyResizable(false);
    scroll->setDocumentView(view);
    window.contentView()->addSubview(scroll);
    view->setMinimumWidth(60);
    view->setHeightMargin(8);

    view->insertText("ab\ncd\nef");  // narrower than the minimum, however tall
    EXPECT_EQ(scroll->frame().size, (plat::Size{300, 50}));

    // Joins the last line, making "ef a wider line" the widest one. From the minimum width on, the
    // scroll view takes the used width, and the used height plus the margin: 90 by 45 would become
    // 90 by 53.
    view->insertText(" a wider line");
    plat::Size used = view->usedSize();
    // The text's width depends on the font, so the test stops here if the line is too narrow for
    // the resizing rule to apply.
    ASSERT_GE(used.width, 60);
    EXPECT_DOUBLE_EQ(scroll->frame().size.width, used.width);
    EXPECT_DOUBLE_EQ(scroll->frame().size.height, used.height + 8);

    SJExpandingTextView loose(Rect(0, 0, 100, 20));  // no scroll view around it: nothing to resize
    loose.insertText("text");
    EXPECT_EQ(loose.frame().size, (plat::Size{100, 20}));
}
