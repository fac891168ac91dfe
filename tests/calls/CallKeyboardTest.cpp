// Every control of the call screen from the keyboard: Tab and Shift-Tab
// walk the visible controls, Space and Return press buttons, the arrows move
// the slider, Escape closes a panel, the keypad takes typed keys, and the
// end menu opened from the keyboard is a pop-up the arrows can walk.

#include "CallScreenFixture.h"
#include "calls/KeypadNumberField.h"
#include "calls/CallScreenNames.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Slider.h"
#include "uikit/controls/OVImageButton.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;

namespace {

class CallKeyboardTest : public CallScreenTest {
protected:
    void key(CallViewController& screen, uint16_t code, std::string characters = {}, uint64_t modifiers = 0) {
        plat::Event e;
        e.type = plat::EventType::KeyDown;
        e.keyCode = code;
        e.characters = e.charactersIgnoringModifiers = std::move(characters);
        e.modifierFlags = modifiers;
        e.window = screen.callWindow().get();
        screen.callWindow()->sendEvent(e);
    }
    plat::Responder* focused(CallViewController& screen) { return screen.callWindow()->firstResponder(); }
};

}  // namespace

TEST_F(CallKeyboardTest, TabWalksTheControlsAndSpaceOrReturnPressesThem) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    key(*screen, plat::KeyCode::Tab);
    EXPECT_EQ(focused(*screen), screen->micButton().get());
    key(*screen, plat::KeyCode::Space, " ");
    EXPECT_TRUE(screen->isMuteAll());
    EXPECT_EQ(engine->count("mute-all"), 1u);
    key(*screen, plat::KeyCode::Tab, {}, plat::ModifierFlag::Shift);
    EXPECT_EQ(focused(*screen), screen->exitButton().get()) << "Shift-Tab from the first control wraps";
    key(*screen, plat::KeyCode::Tab);
    key(*screen, plat::KeyCode::Tab);
    EXPECT_EQ(focused(*screen), screen->muteSelf().get());
    key(*screen, plat::KeyCode::Return, "\r");
    EXPECT_TRUE(screen->showMicView());

    // The slider joins the walk while its panel shows.
    const std::vector<plat::View*> chain = screen->keyboardChain();
    EXPECT_NE(std::find(chain.begin(), chain.end(), screen->micSlider().get()), chain.end());
    EXPECT_EQ(std::find(chain.begin(), chain.end(), screen->layoutButton().get()), chain.end())
        << "hidden controls are skipped";
    while (focused(*screen) != screen->micSlider().get()) key(*screen, plat::KeyCode::Tab);
    const int before = screen->micSlider()->intValue();
    key(*screen, plat::KeyCode::RightArrow);
    EXPECT_EQ(screen->micSlider()->intValue(), before + 1);
    EXPECT_EQ(defaults->string("miclevel"), std::to_string(before + 1) + ".000000");
    key(*screen, plat::KeyCode::Escape);
    EXPECT_FALSE(screen->showMicView());
}

TEST_F(CallKeyboardTest, TheKeypadTakesTypedKeysAndItsFieldPassesTabOn) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    screen->loadKeypadView(nullptr);
    key(*screen, plat::KeyCode::Digit5, "5");
    key(*screen, plat::KeyCode::Digit3, "#", plat::ModifierFlag::Shift);
    EXPECT_EQ(screen->phoneNumber()->stringValue(), "5#");
    ASSERT_TRUE(screen->callWindow()->makeFirstResponder(screen->phoneNumber().get()));
    key(*screen, plat::KeyCode::Tab);
    ASSERT_TRUE(uitest::pumpUntil([&] { return focused(*screen) != nullptr && focused(*screen) != screen->phoneNumber().get() &&
                                                dynamic_cast<lumoro::OVImageButton*>(focused(*screen)); }));
    EXPECT_EQ(static_cast<lumoro::OVImageButton*>(focused(*screen))->tag(), 10) << "from the field to the key 1";
    key(*screen, plat::KeyCode::Space, " ");
    EXPECT_EQ(screen->phoneNumber()->stringValue(), "5#1");
    key(*screen, plat::KeyCode::Escape);
    EXPECT_FALSE(screen->showKeypadView());
}

TEST_F(CallKeyboardTest, TheEndMenuFromTheKeyboardIsAPopUpMenu) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true);
    postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");
    lumoro::NotificationCenter::defaultCenter().post(lumoro::ADDMUTILVIDEOCALL, {},
                                                     lumoro::CallLegEntry::forCall(6, "carol").toUserInfo());
    plat::ShownMenu::clear();
    ASSERT_TRUE(screen->callWindow()->makeFirstResponder(screen->exitButton().get()));
    key(*screen, plat::KeyCode::Return, "\r");
    auto shown = plat::ShownMenu::last();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->raw->itemCount(), 3);
    EXPECT_EQ(shown->raw->itemAtIndex(1)->title(), "bob");
    EXPECT_TRUE(plat::ShownMenu::choose(0));
    uitest::pumpFor(0.05);
    EXPECT_FALSE(screen->callWindow()->isVisible()) << "\"Hang up all calls\" ended the screen";
}
