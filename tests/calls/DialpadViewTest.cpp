// The dial pad without a SIP agent: its layout in the toolbar's popover,
// keys and typing, the recalled last number, placements that fail, and the
// question about the user's own open meeting.

#include <algorithm>

#include "CallScreenFixture.h"
#include "calls/CallWindow.h"
#include "calls/DialpadNumber.h"
#include "calls/DialpadView.h"
#include "calls/KeypadNumberField.h"
#include "calls/ShowDailPadToolbarViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Popover.h"
#include "uikit/controls/OVButton.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::DialpadView;
using lumoro::MeetingCloseChoice;
using testsupport::Reply;

namespace {

// Drives the pad by keys, typing and call actions where no call can succeed, and reads the outcome
// from the field, the failure text, the open windows and the control events. A call that was tried
// leaves its failure text, so an empty text shows that none was placed. The meeting question is
// caught as a stored callback, and the pad's call waits until a test answers it. Sounds are
// checked in the engine's record and meeting requests in the scripted service.
class DialpadViewTest : public CallScreenTest {
protected:
    // The base class goes first, as it provides what the account row is saved to. The list of open
    // windows is shared by the whole process, so its size is noted here and later counts are taken
    // against it.
    void SetUp() override {
        CallScreenTest::SetUp();
        saveAccountRow();
        windowsBefore = lumoro::CallWindow::openWindows().size();
    }

    std::shared_ptr<DialpadView> makePad() {
        lumoro::DialpadLinks extra;
        extra.formatter = lumoro::formatNorthAmericanNumber;
        // Nothing is answered here: the callback is kept so that a test can look at the pad while
        // the question is open and then choose the answer itself.
        extra.askToCloseMeeting = [this](std::function<void(MeetingCloseChoice)> answer) {
            questions.push_back(std::move(answer));
        };
        auto pad = lumoro::OVView::make<DialpadView>(plat::Rect(0, 0, 320, 420), context(), links(), extra);
        mainWindow->contentView()->addSubview(pad);
        return pad;
    }
    // Types one character after another into the field, as the keyboard does.
    void type(DialpadView& pad, const std::string& text) {
        // The field must have the focus, since the text goes in through the window's editor and
        // not through the field's setter.
        ASSERT_TRUE(mainWindow->makeFirstResponder(pad.phoneNumber().get()));
        plat::FieldEditor* editor = mainWindow->fieldEditor(false);
        ASSERT_NE(editor, nullptr);
        // The filter runs after every character, so each one meets the text already cleaned and
        // grouped by the one before.
        for (char c : text) editor->insertText(std::string(1, c));
    }
    // The difference is unsigned, so it holds as long as no window from before the test closes
    // during it.
    size_t newWindows() const { return lumoro::CallWindow::openWindows().size() - windowsBefore; }

    size_t windowsBefore = 0;
    std::vector<std::function<void(MeetingCloseChoice)>> questions;
};

}  // namespace

TEST_F(DialpadViewTest, ThePopoverHoldsAnEmptyPadOfFieldKeysAndFourCallButtons) {
    auto anchor = lumoro::OVView::make<lumoro::OVView>(plat::Rect(380, 560, 40, 30));
    mainWindow->contentView()->addSubview(anchor);
    auto popover = lumoro::openDialpadPopover(*anchor, context(), links());
    ASSERT_TRUE(popover->isShown());
    EXPECT_EQ(popover->contentSize(), plat::Size(320, 420));
    auto controller = std::static_pointer_cast<lumoro::ShowDailPadToolbarViewController>(popover->viewController());
    auto pad = controller->dailpadView();
    EXPECT_EQ(pad->controller(), controller.get());
    EXPECT_EQ(pad->phoneNumber()->frame(), plat::Rect(24, 368, 272, 35));
    EXPECT_EQ(pad->phoneNumber()->placeholderTitle(), "Call anyone");

    std::vector<std::string> titles;
    for (size_t i = 0; i < pad->callButtons().size(); ++i) {
        const auto& button = pad->callButtons()[i];
        // Four buttons of 80 points fill the pad's width of 320 without a gap, which is why the
        // room has to come from within each button.
        EXPECT_EQ(button->frame(), plat::Rect(80.0 * double(i), 0, 80, 47));
        titles.push_back(button->text().value_or(""));
        // Every title keeps room on both sides within its button, so neighbours never touch.
        EXPECT_LE(button->sizeOfText().width, 80 - 2 * 4) << titles.back();
        ASSERT_TRUE(button->textFont());
        EXPECT_EQ(button->textFont(), pad->callButtons().front()->textFont());  // one font for the row
        EXPECT_LE(button->textFont()->pointSize(), 12);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Voice Call", "Video Call", "Monitor Call", "Desktop Share"}));

    // Keys of side (320 - 6 * 24) / 3, "*" "0" "#" at the bottom, "1" "2" "3" on top.
    ASSERT_EQ(pad->keys().size(), 12u);
    // The side is 176 / 3, about 58.67.
    const double side = (320.0 - 6 * 24) / 3;
    EXPECT_EQ(pad->keyWithText("*")->frame(), plat::Rect(49, 55, side, side));
    EXPECT_EQ(pad->keyWithText("#")->frame(), plat::Rect(49 + 2 * (side + 24), 55, side, side));
    // Rows are (320 - 96) / 3 + 6, about 80.67 points apart, so the fourth row starts at 55 + 242
    // = 297. Its upper edge, near 355.67, stays below the number field at 368.
    EXPECT_EQ(pad->keyWithText("1")->frame(), plat::Rect(49, 55 + 3 * ((320.0 - 96) / 3 + 6), side, side));
    EXPECT_EQ(pad->keyWithText("5")->tag(), 14);
    EXPECT_EQ(pad->mToneDictionary().size(), 12u);
    // The twelve tones are handed to the engine in one go, once per pad, not key by key.
    EXPECT_EQ(engine->count("tones 12"), 1u);
    // Gives the popover time to draw before its picture is taken.
    uitest::pumpFor(0.1);
    ASSERT_TRUE(popover->window().snapshot()->writePNG(screenshotFolder() / "dialpad-popover.png"));

    // What was typed is gone at the next opening.
    pad->phoneNumber()->setStringValue("555");
    popover->close();
    auto again = lumoro::openDialpadPopover(*anchor, context(), links());
    auto padAgain = std::static_pointer_cast<lumoro::ShowDailPadToolbarViewController>(again->viewController())
                        ->dailpadView();
    // The first pad is still held by this test, so a different pointer really means a new view and
    // not the old one emptied.
    EXPECT_NE(padAgain, pad);
    EXPECT_EQ(padAgain->phoneNumber()->stringValue(), "");
    // 0 is the id of a pad that has not called yet; a failed placement leaves -1 instead.
    EXPECT_EQ(padAgain->mCallId(), 0);
    again->close();
}

TEST_F(DialpadViewTest, KeysAppendAndSoundWhileTypingKeepsOnlyGroupedDigits) {
    auto pad = makePad();
    pad->keyWithText("5")->press();
    pad->keyWithText("*")->press();
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "5*") << "a key's text is not filtered";
    EXPECT_EQ(engine->count("tone dtmf_5.wav"), 1u);
    EXPECT_EQ(engine->count("tone dtmf_*.wav"), 1u);
    type(*pad, "1");
    // The text was "5*1" for a moment; the filter then ran over all of it, not just over the new
    // character.
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "51") << "the next typed character drops the \"*\"";

    pad->clear();
    type(*pad, "5550100199");
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "(555) 010-0199");
    // The number being typed sits in the middle of the 35-point field, as it does when not edited.
    plat::FieldEditor* editor = mainWindow->fieldEditor(false);
    ASSERT_NE(editor, nullptr);
    // The middle of a 35-point field is 17.5, and one point of rounding is allowed. The editor
    // must also be lower than the field, or it would be centred simply by filling it.
    EXPECT_NEAR(editor->frame().midY(), 35.0 / 2, 1);
    EXPECT_LT(editor->frame().size.height, 35);
    type(*pad, std::string(20, '7'));
    // Ten digits and twenty more make thirty, of which the limit keeps the first ones. The marks
    // are stripped before counting, as only digits count towards it.
    EXPECT_EQ(lumoro::dialpadNumberFromText(pad->phoneNumber()->stringValue()).size(), lumoro::kDialpadMaxDigits);
}

// Letters typed into the field go, and the pad says so until the next edit
// that had none, or the next call.
TEST_F(DialpadViewTest, TypedLettersAreLeftOutAndThePadSaysSo) {
    auto pad = makePad();
    type(*pad, "bob-abc 12x");
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "12");
    // The note went away with the "1" and the "2", which were edits without letters; it is the
    // final "x" that brings it back.
    EXPECT_EQ(pad->failureTextField()->stringValue(), lumoro::LocalizedStringTable::lookup("Dialpad.DigitsOnly"));
    uitest::pumpFor(0.05);
    ASSERT_TRUE(mainWindow->snapshot()->writePNG(screenshotFolder() / "dialpad-letters.png"));
    type(*pad, "3");
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "123");
    EXPECT_EQ(pad->failureTextField()->stringValue(), "") << "digits alone say nothing";
    pad->clear();
    // Typed singly, the marks pass through the filter as well and are dropped or set anew, yet
    // none of them may raise the note about letters.
    type(*pad, "(555) 010-0199");
    EXPECT_EQ(pad->failureTextField()->stringValue(), "") << "the marks of a written number are no letters";
}

TEST_F(DialpadViewTest, AnEmptyFieldOnlyRecallsTheLastNumberAndAFailedCallOpensNoWindow) {
    auto pad = makePad();
    // With nothing in the field and nothing stored there is neither a number to call nor one to
    // recall.
    pad->actionVoiceCall();
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "") << "no number stored: nothing happens";

    store->saveLastCallNumber("5550199");
    // The first press only fills the field, so the user sees the number before anything is
    // dialled.
    pad->actionVoiceCall();
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "5550199");
    EXPECT_EQ(newWindows(), 0u);
    EXPECT_TRUE(takeControlEvents().empty());
    EXPECT_EQ(pad->failureTextField()->stringValue(), "");

    // The second press calls it; with no SIP agent the placement fails.
    pad->actionVoiceCall();
    EXPECT_EQ(pad->mCallId(), -1);
    // This seven-digit number gets no second attempt, unlike the four digits of the next test, so
    // no window is kept for one.
    EXPECT_EQ(newWindows(), 0u) << "a failed call shows its failure, not a live window";
    EXPECT_EQ(pad->failureTextField()->stringValue(), "The call could not be placed.");
    EXPECT_TRUE(takeControlEvents().empty());
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "5550199") << "the number stays for another try";
}

TEST_F(DialpadViewTest, AFourDigitCallKeepsItsWindowForTheRetryAndTheRetrysFailureEndsIt) {
    lumoro::TelephonyTimings timings;
    // A short delay keeps the test quick; the retry's failure then comes well within the five
    // seconds allowed below.
    timings.callRetryDelaySeconds = 0.2;
    center->setTimings(timings);
    auto pad = makePad();
    pad->phoneNumber()->setStringValue("4321");
    pad->actionVoiceCall();
    ASSERT_EQ(newWindows(), 1u) << "the service places it once more";
    auto window = pad->lastCallWindow();
    // The window is open although no call exists yet, so it must cope with the id -1 until the
    // retry settles.
    EXPECT_EQ(window->callViewController()->mCallid(), -1);
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"102 4321"}));
    // The window is hidden only when the retry has failed too. The pointer held here keeps it
    // alive for this check.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !window->isVisible(); }, 5));
    EXPECT_EQ(pad->failureTextField()->stringValue(), "The call could not be placed.");
    EXPECT_EQ(pad->mCallId(), -1);
}

TEST_F(DialpadViewTest, TheUsersOpenMeetingIsClosedBeforeACall) {
    // The first value marks a meeting as open; the second is the key that the stop request must
    // carry.
    defaults->set("StartMeetingKey", "1");
    defaults->set("meetingkey", "8800123");
    auto pad = makePad();
    pad->phoneNumber()->setStringValue("55501");

    // Cancel: no call, the meeting stays open.
    pad->actionMonitorCall();
    ASSERT_EQ(questions.size(), 1u);
    questions.back()(MeetingCloseChoice::Cancel);
    EXPECT_TRUE(service.requestsTo("POST", kStopMeetingPath).empty());
    // A call tried without an agent would have left its failure text, so the empty text proves
    // that Cancel stopped it.
    EXPECT_EQ(pad->failureTextField()->stringValue(), "");

    // The service refuses to stop it: the flag goes all the same, no call.
    service.replySequence("POST", kStopMeetingPath,
                          {Reply::json({{"status", "fail"}, {"code", "7"}}), Reply::json({{"status", "ok"}})});
    pad->actionMonitorCall();
    ASSERT_EQ(questions.size(), 2u);
    questions.back()(MeetingCloseChoice::Confirm);
    auto stop = waitForRequest("POST", kStopMeetingPath);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->field("meeting_key"), "8800123");
    ASSERT_TRUE(uitest::pumpUntil([&] { return !defaults->has("StartMeetingKey"); }, 5));
    // A call placed by mistake would need a moment to fail, so events are pumped before the text
    // is read.
    uitest::pumpFor(0.05);
    EXPECT_EQ(pad->failureTextField()->stringValue(), "") << "no call was placed";

    // Stopped with "ok": the call goes out (and fails here, with no agent).
    defaults->set("StartMeetingKey", "1");
    pad->actionMonitorCall();
    ASSERT_EQ(questions.size(), 3u);
    questions.back()(MeetingCloseChoice::Confirm);
    // Here the failure text is the wanted sign: the call was tried after the meeting had been
    // stopped.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !pad->failureTextField()->stringValue().empty(); }, 5));
    // One request for each Confirm; Cancel added none.
    EXPECT_EQ(service.requestsTo("POST", kStopMeetingPath).size(), 2u);

    // Without the flag nothing is asked.
    pad->actionMonitorCall();
    EXPECT_EQ(questions.size(), 3u);
}
