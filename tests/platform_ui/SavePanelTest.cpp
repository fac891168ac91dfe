// The save dialog as a sheet and application-modal, answered through the
// shown-panel hook, and keys reaching sendEvent before the dialog's controls.

#include <gtest/gtest.h>

#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"
#include "testsupport/TestEnvironment.h"
#include "uitest/UiTestEnvironment.h"

using namespace plat;

namespace {

// Runs save dialogs with no user present: a handler shared by all panels is called when a dialog
// is shown, and plays the user by setting the name, sending keys or answering. The sheet returns
// at once and answers later through a callback, while the modal run blocks until the handler has
// ended it. Since the handler outlives the test that set it and may refer to that test's locals,
// each test first creates the guard that clears it on every way out.
struct HandlerReset {
    ~HandlerReset() { SavePanel::setShownHandler({}); }
};

class KeyWatchingPanel : public SavePanel {
public:
    bool sendEvent(const Event& event) override {
        if (event.type == EventType::KeyDown) keys.push_back(event.keyCode);
        // False lets the key go on to the dialog's controls; true stops it here, after it has been
        // noted.
        return swallow;
    }
    std::vector<uint16_t> keys;
    bool swallow = false;
};

}  // namespace

TEST(SavePanel, SheetAnswersOkWithTheChosenFileInTheFolder) {
    HandlerReset reset;
    testsupport::TempDir dir;
    Window window(Rect(100, 100, 400, 300));
    window.makeKeyAndOrderFront();
    SavePanel panel;
    panel.setDirectory(dir.path());
    panel.setNameFieldStringValue("photo.png");
    SavePanel::setShownHandler([](SavePanel& shown) {
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(shown.nameFieldStringValue(), "photo.png");
        shown.setNameFieldStringValue("saved.png");
        shown.ok();
    });
    std::optional<SavePanel::Response> answer;
    panel.beginSheetModalForWindow(window, [&](SavePanel::Response r) { answer = r; });
    EXPECT_FALSE(answer.has_value());  // returns before the answer
    // The answer arrives only while events are being handled, and the test must stop if it never
    // comes, since the next line reads the value.
    ASSERT_TRUE(uitest::pumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, SavePanel::Response::OK);
    // The name set while the dialog was open counts, not the one given before it was shown.
    EXPECT_EQ(panel.url(), dir.path() / "saved.png");
    EXPECT_FALSE(panel.isVisible());
}

TEST(SavePanel, ModalRunEndsWithCancelAndEscapeReachesSendEventFirst) {
    HandlerReset reset;
    KeyWatchingPanel panel;
    panel.setNameFieldStringValue("a.txt");
    std::string typed;
    SavePanel::setShownHandler([&](SavePanel& shown) {
        // Keys have to be sent from inside the handler, because runModal does not return before
        // the dialog is answered.
        shown.sendKey(KeyCode::A);  // reaches sendEvent, then the name field
        typed = shown.nameFieldStringValue();
        shown.sendKey(KeyCode::Escape);
    });
    EXPECT_EQ(panel.runModal(), SavePanel::Response::Cancel);
    EXPECT_EQ(panel.keys, (std::vector<uint16_t>{KeyCode::A, KeyCode::Escape}));
    EXPECT_NE(typed.find('a'), std::string::npos) << typed;
    // The starting name already contains an "a", so this is the check that shows the key changed
    // the field.
    EXPECT_NE(typed, "a.txt");
    EXPECT_TRUE(panel.url().empty());

    // A swallowed Escape leaves the dialog open until it is answered.
    panel.keys.clear();
    panel.swallow = true;
    bool stillOpen = false;
    SavePanel::setShownHandler([&](SavePanel& shown) {
        shown.sendKey(KeyCode::Escape);
        stillOpen = shown.isVisible();
        // With Escape swallowed nothing else would end the dialog, and runModal would not return.
        shown.cancel();
    });
    EXPECT_EQ(panel.runModal(), SavePanel::Response::Cancel);
    EXPECT_TRUE(stillOpen);
}
