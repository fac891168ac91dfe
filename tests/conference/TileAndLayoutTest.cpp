// The participant tile's buttons and label, and the layout picker's eight
// choices.

#include <gtest/gtest.h>

#include "ConferenceTestSupport.h"
#include "conference/call/lumPersonView.h"
#include "conference/call/switchLayoutController.h"
#include "foundation/images/BundleImage.h"
#include "platform/ui/EventSynthesis.h"

using namespace lumoro;

namespace {

// Clicks a participant tile and the layout picker with synthesised mouse events in a real window
// and checks what they report. Set-up runs the base fixture first, then makes and shows a 300 by
// 200 window; a view has to be added to its content view before it is pressed, since the press is
// aimed in window coordinates. Tiles report through the callback given when they are made, the
// picker through the steps recorded by the fixture's telephony object.
class TileTest : public conftest::ConferenceTest {
protected:
    void SetUp() override {
        ConferenceTest::SetUp();
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 300, 200));
        window->makeKeyAndOrderFront();
    }
    std::shared_ptr<lumPersonView> tile(lumPersonView::Callback callback, plat::Rect frame = {0, 90, 100, 90},
                                        bool host = true) {
        auto made = OVView::make<lumPersonView>(frame, plat::Image::filled({60, 60}, plat::Color::rgb255(40, 120, 200)),
                                                plat::Image::filled({60, 60}, plat::Color::rgb255(20, 60, 100)),
                                                std::optional<std::string>("Ann"), host, std::move(callback));
        window->contentView()->addSubview(made);
        return made;
    }
    void press(plat::View& view) {
        // The centre is taken in the view's own coordinates and then converted, because the events
        // are sent to the window and not to the view.
        plat::Point point = view.convertPointToWindow({view.frame().size.width / 2, view.frame().size.height / 2});
        plat::synth::mouseDown(*window, point);
        plat::synth::mouseUp(*window, point);
    }
    std::unique_ptr<plat::Window> window;
};

TEST_F(TileTest, BothButtonsGiveTheTilesTag) {
    std::vector<int32_t> told;
    auto person = tile([&](int32_t tag) { told.push_back(tag); });
    person->setTag(42);
    // The frame is relative to the tile: 25 plus 75 reaches the right edge of the default 100-wide
    // tile.
    EXPECT_EQ(person->mPersonLabel()->frame(), plat::Rect(25, 60, 75, 25));
    person->enableDelete(true);
    ASSERT_TRUE(person->mDeleteBtn());
    press(*person->mPersonImageBtn());
    press(*person->mDeleteBtn());
    // The tag was set after the tile was made, so a tag copied at construction would fail here.
    EXPECT_EQ(told, (std::vector<int32_t>{42, 42}));
    screenshot(*person, "participant-tile");

    person->enableDelete(false);
    EXPECT_FALSE(person->mDeleteEnabled());
    // Disabling takes the button out of the tile but keeps the object, so the pointer can still be
    // followed.
    EXPECT_EQ(person->mDeleteBtn()->superview(), nullptr);
}

TEST_F(TileTest, ATileWithoutCallbackOrNewLabelKeepsWhatItHas) {
    auto person = tile(nullptr, {10, 10, 100, 90}, false);
    press(*person->mPersonImageBtn());  // no callback: nothing happens
    person->setLabel(std::nullopt);
    EXPECT_EQ(person->mPersonLabel()->stringValue(), "Ann");
    person->setLabel(std::string("Bea"));
    EXPECT_EQ(person->mPersonLabel()->stringValue(), "Bea");
    // Disabling on a tile that never had the delete button must not create one.
    person->enableDelete(false);
    EXPECT_FALSE(person->mDeleteBtn());
    EXPECT_FALSE(person->mDeleteEnabled());
}

TEST_F(TileTest, EachLayoutChoiceSendsItsModeOnceAndCloses) {
    auto picker = OVViewController::make<switchLayoutController>(plat::Rect(0, 0, 300, 100), telephony);
    int dismissed = 0;
    picker->setDismissHandler([&](switchLayoutController&) { ++dismissed; });
    window->contentView()->addSubview(picker->view());
    EXPECT_EQ(picker->title(), LocalizedStringTable::lookup("Layout"));
    std::vector<std::string> expected;
    for (int mode = 0; mode < switchLayoutController::kModeCount; ++mode) {
        press(*picker->choiceButtons()[static_cast<size_t>(mode)]);
        expected.push_back("layout " + std::to_string(mode));
        // The handler here only counts and leaves the picker in the window, so the next choice can
        // still be pressed; after mode 0 the count is 1.
        EXPECT_EQ(dismissed, mode + 1);
    }
    EXPECT_EQ(telephony->steps, expected);
    screenshot(*picker->view(), "layout-picker");
    picker->layoutSeven();
    EXPECT_EQ(telephony->steps.back(), "layout 7");
}

}  // namespace
