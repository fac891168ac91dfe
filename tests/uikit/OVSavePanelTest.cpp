// The kit's save panel: Escape cancels at once from the name field, other
// keys type into it.

#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "uikit/text/OVSavePanel.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;

TEST(OVSavePanel, EscapeCancelsAtOnceAndOtherKeysReachTheControls) {
    OVSavePanel& panel = OVSavePanel::sharedInstance();
    EXPECT_EQ(&panel, &OVSavePanel::sharedInstance());
    plat::Window window(plat::Rect(50, 50, 400, 300));
    window.makeKeyAndOrderFront();
    panel.setNameFieldStringValue("clip.mp4");

    // The start values make a handler that doesn't run fail the test: the panel would still count
    // as open, and the typed text would hold no x.
    std::string typed;
    bool openAfterEscape = true;
    // Keys go in while the panel is shown, and the results are read there too, before the sheet's
    // answer arrives through the completion callback.
    plat::SavePanel::setShownHandler([&](plat::SavePanel& shown) {
        shown.sendKey(plat::KeyCode::X);
        typed = shown.nameFieldStringValue();
        shown.sendKey(plat::KeyCode::Escape);
        openAfterEscape = shown.isVisible();
    });
    std::optional<plat::SavePanel::Response> answer;
    panel.beginSheetModalForWindow(window, [&](plat::SavePanel::Response r) { answer = r; });
    ASSERT_TRUE(uitest::pumpUntil([&] { return answer.has_value(); }));
    // The handler is static and captures locals of this test by reference, so it is cleared before
    // they go away.
    plat::SavePanel::setShownHandler({});
    EXPECT_EQ(*answer, plat::SavePanel::Response::Cancel);
    EXPECT_FALSE(openAfterEscape);
    EXPECT_NE(typed, "clip.mp4");
    EXPECT_NE(typed.find('x'), std::string::npos) << typed;
}
