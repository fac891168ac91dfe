// The growing text input: box heights for empty, measured and capped text,
// the Enter key table in both send modes, the animated shrink after the text
// is emptied (on the manual animation clock), lines and focus reports.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVGrowingTextView.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
namespace KeyCode = plat::KeyCode;
namespace ModifierFlag = plat::ModifierFlag;
using plat::Rect;

namespace {

class Composer : public OVGrowingTextViewDelegate {
public:
    void growingTextViewHeightChanged(OVGrowingTextView&, int height, bool cleared) override {
        heights.push_back({height, cleared});
    }
    // The composer sends on Enter, or on Command-Enter, as the user chose.
    bool growingTextViewCommandOrControlPressed(OVGrowingTextView&, bool isCommand) override {
        asked.push_back(isCommand);
        bool send = sendOnCommandEnter ? isCommand : !isCommand;
        if (send) ++sent;
        return send;
    }
    void growingTextViewTextDidChange(OVGrowingTextView& view) override { texts.push_back(view.stringValue()); }
    void growingTextViewFirstResponder(OVGrowingTextView&, bool is) override { focus.push_back(is); }

    std::vector<std::pair<int, bool>> heights;
    std::vector<bool> asked;
    std::vector<std::string> texts;
    std::vector<bool> focus;
    bool sendOnCommandEnter = false;
    int sent = 0;
};

struct InputInWindow {
    plat::Window window{Rect(0, 0, 500, 400)};
    std::shared_ptr<OVGrowingTextView> input = OVGrowingTextView::make(Rect(0, 0, 490, 33));
    std::shared_ptr<Composer> composer = std::make_shared<Composer>();
    InputInWindow() {
        input->containerView()->setFrame(Rect(10, 10, 400, 33));
        window.contentView()->addSubview(input->containerView());
        input->setGrowingDelegate(composer);
        input->textDidChange();
        window.makeKeyAndOrderFront();
        window.makeFirstResponder(input.get());
    }
    double boxHeight() const { return input->containerView()->frame().height(); }
    double oneLine() const { return plat::Font::named("HelveticaNeue", 13).lineHeight(); }
    void press(uint16_t key, uint64_t flags = 0) {
        plat::Event e;
        e.type = plat::EventType::KeyDown;
        e.keyCode = key;
        e.modifierFlags = flags;
        e.characters = key == KeyCode::Return ? "\r" : key == KeyCode::KeypadEnter ? "\x03" : "";
        window.sendEvent(e);
    }
    void typeLines(int count) {
        for (int i = 0; i < count; ++i) {
            if (i) input->insertText("\n");
            input->insertText("line");
        }
    }
};

}  // namespace

TEST(OVGrowingTextView, BoxHeightIsMeasuredTextPlusSixBetween33And300) {
    InputInWindow w;
    // Empty: one line plus 6 is below the floor.
    EXPECT_DOUBLE_EQ(w.boxHeight(), 33);
    ASSERT_EQ(w.composer->heights.size(), 1u);
    EXPECT_EQ(w.composer->heights[0], (std::pair<int, bool>{33, false}));
    EXPECT_EQ(w.input->lastHeight(), static_cast<uint64_t>(w.input->usedSize().height));

    w.typeLines(4);
    double measured = w.input->usedSize().height;
    EXPECT_NEAR(measured, 4 * w.oneLine(), 2);
    EXPECT_DOUBLE_EQ(w.boxHeight(), measured + 6);
    EXPECT_EQ(w.composer->heights.back(), (std::pair<int, bool>{static_cast<int>(measured + 6), false}));
    EXPECT_EQ(w.composer->texts.back(), "line\nline\nline\nline");
    EXPECT_EQ(w.input->numberOfLines(), 4);

    size_t reports = w.composer->heights.size();
    w.typeLines(30);  // far past the cap: the box stays at 300 and the text scrolls
    EXPECT_DOUBLE_EQ(w.boxHeight(), 300);
    EXPECT_EQ(w.composer->heights.back().first, 300);
    EXPECT_GT(w.composer->heights.size(), reports);
    EXPECT_TRUE(w.input->verticalScrollElasticityAllowed());
    EXPECT_GT(w.input->frame().height(), w.input->scrollView()->frame().height());

    // Text set in code changes nothing until the owner re-measures.
    w.input->setString("");
    EXPECT_DOUBLE_EQ(w.boxHeight(), 300);
    w.input->textDidChange();
    EXPECT_DOUBLE_EQ(w.boxHeight(), 33);
    EXPECT_EQ(w.composer->heights.back(), (std::pair<int, bool>{33, false}));  // animation is off by default
}

TEST(OVGrowingTextView, LinesCountByLineRanges) {
    InputInWindow w;
    const std::pair<const char*, int> cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\r\nb\n\n", 3}};
    for (const auto& [text, lines] : cases) {
        w.input->setString(text);
        EXPECT_EQ(w.input->numberOfLines(), lines) << text;
    }
}

TEST(OVGrowingTextView, EnterKeyTableInBothSendModes) {
    struct Case {
        uint16_t key;
        uint64_t flags;
        int mode;
        bool commandSends;
        int askedAs;  // -1 not asked, 0 asked as Enter, 1 as Command-Enter
        const char* text;
    };
    const uint64_t caps = ModifierFlag::CapsLock, shift = ModifierFlag::Shift, cmd = ModifierFlag::Command;
    const Case cases[] = {
        // Enter sends.
        {KeyCode::Return, 0, 1, false, 0, ""},
        {KeyCode::Return, caps, 1, false, 0, ""},
        {KeyCode::KeypadEnter, shift, 1, false, 0, ""},
        {KeyCode::Return, cmd, 1, false, 1, "\n"},
        {KeyCode::KeypadEnter, cmd, 1, false, 1, "\n"},
        {KeyCode::Return, shift, 1, false, -1, "\n"},
        {KeyCode::Return, shift, 0, false, -1, ""},
        // Command-Enter sends.
        {KeyCode::Return, 0, 1, true, 0, "\n"},
        {KeyCode::Return, 0, 0, true, 0, ""},
        {KeyCode::Return, cmd, 1, true, 1, ""},
        {KeyCode::KeypadEnter, 0, 1, true, 0, "\n"},
        // Control and Option go to the text system's own bindings.
        {KeyCode::Return, ModifierFlag::Control, 1, true, -1, "\u2028"},
        {KeyCode::Return, ModifierFlag::Option, 1, false, -1, "\n"},
    };
    for (const Case& c : cases) {
        InputInWindow w;
        w.input->setMode(c.mode);
        w.composer->sendOnCommandEnter = c.commandSends;
        w.press(c.key, c.flags);
        std::string label = std::to_string(c.key) + "/" + std::to_string(c.flags) + "/mode " + std::to_string(c.mode) +
                            (c.commandSends ? "/cmd sends" : "/enter sends");
        if (c.askedAs < 0) {
            EXPECT_TRUE(w.composer->asked.empty()) << label;
        } else {
            ASSERT_EQ(w.composer->asked.size(), 1u) << label;
            EXPECT_EQ(w.composer->asked[0], c.askedAs == 1) << label;
        }
        EXPECT_EQ(w.input->stringValue(), c.text) << label;
    }

    // Without a delegate Enter inserts a newline in mode 1 and nothing in mode 0.
    InputInWindow bare;
    bare.input->setGrowingDelegate(nullptr);
    bare.press(KeyCode::Return);
    EXPECT_EQ(bare.input->stringValue(), "\n");
    bare.input->setMode(0);
    bare.press(KeyCode::KeypadEnter);
    EXPECT_EQ(bare.input->stringValue(), "\n");
}

class GrowingShrink : public ::testing::Test {
protected:
    void SetUp() override { plat::AnimationEngine::shared().useManualClock(true); }
    void TearDown() override { plat::AnimationEngine::shared().useManualClock(false); }
};

TEST_F(GrowingShrink, EmptyingTallTextShrinksTheBoxOverAFifthOfASecond) {
    auto& clock = plat::AnimationEngine::shared();
    InputInWindow w;
    w.input->setDisableAnimation(false);
    w.typeLines(5);
    double tall = w.boxHeight();
    ASSERT_GT(tall, 60);
    size_t before = w.composer->heights.size();

    w.input->setSelectedRange({0, w.input->length()});
    w.input->deleteBackward();  // the user empties the text
    ASSERT_EQ(w.composer->heights.size(), before + 1);
    EXPECT_EQ(w.composer->heights.back(), (std::pair<int, bool>{33, true}));
    EXPECT_DOUBLE_EQ(w.boxHeight(), tall);  // still tall: the group has not run a frame

    clock.advance(0);
    clock.advance(0.1);
    EXPECT_LT(w.boxHeight(), tall);
    EXPECT_GT(w.boxHeight(), 33);
    clock.advance(0.15);
    EXPECT_DOUBLE_EQ(w.boxHeight(), 33);
    EXPECT_EQ(w.input->stringValue(), "");
    EXPECT_EQ(w.input->selectedRange(), (plat::TextRange{0, 0}));
    // The re-measure after the group finds the height unchanged: no further
    // report, unless the measured height has a fraction (it never equals the
    // truncated last height then).
    double measured = w.input->usedSize().height;
    size_t again = measured == std::floor(measured) ? 0 : 1;
    EXPECT_EQ(w.composer->heights.size(), before + 1 + again);
    EXPECT_EQ(clock.runningCount(), 0u);
}

TEST_F(GrowingShrink, ShortTextOrDisabledAnimationShrinksAtOnce) {
    auto& clock = plat::AnimationEngine::shared();
    InputInWindow w;
    w.input->setDisableAnimation(false);
    w.input->insertText("one line");
    size_t before = w.composer->heights.size();
    w.input->setSelectedRange({0, w.input->length()});
    w.input->deleteBackward();
    EXPECT_EQ(clock.runningCount(), 0u);
    EXPECT_DOUBLE_EQ(w.boxHeight(), 33);
    double measured = w.input->usedSize().height;
    // A report only when the measured height changed (a fraction always counts as a change).
    EXPECT_EQ(w.composer->heights.size(), before + (measured == std::floor(measured) ? 0 : 1));
    if (w.composer->heights.size() > before) EXPECT_FALSE(w.composer->heights.back().second);

    w.input->setDisableAnimation(true);
    w.typeLines(5);
    w.input->setSelectedRange({0, w.input->length()});
    w.input->deleteBackward();
    EXPECT_EQ(clock.runningCount(), 0u);
    EXPECT_DOUBLE_EQ(w.boxHeight(), 33);
    EXPECT_EQ(w.composer->heights.back(), (std::pair<int, bool>{33, false}));
}

TEST(OVGrowingTextView, FocusChangesAreReportedAndTheOriginCannotMove) {
    InputInWindow w;
    EXPECT_EQ(w.composer->focus, std::vector<bool>{true});
    auto other = std::make_shared<OVGrowingTextView>(Rect(0, 0, 10, 10));
    w.window.contentView()->addSubview(other);
    w.window.makeFirstResponder(other.get());
    EXPECT_EQ(w.composer->focus, (std::vector<bool>{true, false}));

    plat::Point origin = w.input->frame().origin;
    w.input->setFrameOrigin({40, 40});
    EXPECT_EQ(w.input->frame().origin, origin);

    // A single line sits in the middle of the view.
    double measured = w.input->usedSize().height;
    double expected = std::round((w.input->frame().height() - measured) / 2 - 1);
    EXPECT_DOUBLE_EQ(w.input->textContainerOrigin().y, expected);
}

// A typed letter draws the text alone: the scroll view is already inside
// the border when the box would next draw, so no drawing moves it and asks
// for the field again, and the opaque text hides the box behind it.
TEST(OVGrowingTextView, ATypedLetterDrawsTheTextAndNotTheBoxBehindIt) {
    InputInWindow w;
    auto box = w.input->containerView();
    ASSERT_TRUE(uitest::pumpUntil([&] { return box->drawCount() > 0 && !w.input->needsDisplay(); }));
    for (const char* letter : {"a", "b", "c"}) {
        const uint64_t boxDraws = box->drawCount(), textDraws = w.input->drawCount();
        w.input->insertText(letter);
        const Rect inside(2, 2, box->bounds().width() - 4, box->bounds().height() - 4);
        EXPECT_EQ(w.input->scrollView()->frame(), inside);
        ASSERT_TRUE(uitest::pumpUntil([&] { return w.input->drawCount() > textDraws; }));
        EXPECT_EQ(box->drawCount(), boxDraws) << letter;
    }
    EXPECT_EQ(w.input->stringValue(), "abc");
}

// The box keeps its border's pixels, so what places the field inside the
// border cannot wait for a drawing: a new right inset places it at once, and
// a box of a new size draws its border, and places the field, anew.
TEST(OVGrowingTextView, TheFieldFollowsANewInsetAndANewBoxSizeWithoutWaitingForADrawing) {
    InputInWindow w;
    auto box = w.input->containerView();
    EXPECT_TRUE(box->keepsDrawing());
    ASSERT_TRUE(uitest::pumpUntil([&] { return box->drawCount() > 0 && !w.input->needsDisplay(); }));
    w.input->setTextRightInset(30);
    EXPECT_EQ(w.input->scrollView()->frame(), Rect(2, 2, box->bounds().width() - 32, box->bounds().height() - 4));
    box->setFrameSize({300, box->frame().height()});
    w.window.snapshot();
    EXPECT_EQ(w.input->scrollView()->frame(), Rect(2, 2, 300 - 32, box->bounds().height() - 4));
}
