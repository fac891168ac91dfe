// The composer bar of the conversation screen: its height by the growing
// input's (always even, the list above it), the send and record buttons by
// the text, Return and Ctrl-Return by the settings mask, the states of a
// group chat that cannot be written to and of a secret chat waiting for its
// key, and the attach menu's camera entry.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/ui/messagelist/MessagesBottomView.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "sipengine/video/CameraCatalog.h"
#include "store/SettingsArchiver.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/menus/OVMenuPopoverWindow.h"
#include "testsupport/TestEnvironment.h"

namespace chatuitest {
namespace {

using testsupport::pumpUntil;

class ComposerBarTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 700, 600));
        window->contentView()->addSubview(screen->view());
        window->makeKeyAndOrderFront();
        bar = screen->bottomView();
        bar->setSendCallback([this] { ++sends; });
        bar->becomeFirstResponder();
    }
    void TearDown() override {
        SettingsArchiver::instance().addOrRemoveSetting(MessagesBottomView::kReturnSendsFlag,
                                                        MessagesBottomView::kReturnSendsFlag | MessagesBottomView::kCommandReturnSendsFlag);
        screen->view()->removeFromSuperview();
        ConversationTest::TearDown();
    }
    void press(bool withCtrl) {
        plat::synth::keyDown(*window, plat::KeyCode::Return, withCtrl ? plat::ModifierFlag::Command : 0);
    }

    std::unique_ptr<plat::Window> window;
    std::shared_ptr<MessagesBottomView> bar;
    int sends = 0;
};

TEST_F(ComposerBarTest, InputHeightsGiveEvenBarHeightsAndTheListStartsAboveTheBar) {
    EXPECT_EQ(bar->frame().height(), 58);
    EXPECT_EQ(screen->lastBottomOffsetY(), 58);
    const struct {
        int input, bar;
    } cases[] = {{300, 324}, {33, 58}, {35, 60}, {34, 58}};
    for (const auto& c : cases) {
        bar->inputHeightChanged(c.input, false);
        EXPECT_EQ(bar->frame().height(), c.bar) << c.input;
        EXPECT_EQ(screen->lastBottomOffsetY(), c.bar) << c.input;
        EXPECT_EQ(screen->scrollView()->frame().minY(), c.bar) << c.input;
        EXPECT_EQ(screen->scrollView()->frame().height(), 600 - c.bar) << c.input;
    }
    // Outside state 0 the report is dropped.
    bar->setState(MessagesBottomView::BottomStateSelection, false);
    bar->inputHeightChanged(100, false);
    EXPECT_EQ(bar->frame().height(), 58);
}

TEST_F(ComposerBarTest, TypedLinesGrowTheBarAndClearingShrinksItBackTo58) {
    bar->setInputMessageString("a\nb\nc", true);
    const double grown = bar->frame().height();
    EXPECT_GT(grown, 58);
    EXPECT_EQ(int(grown) % 2, 0);
    const int input = int(bar->input()->containerView()->frame().height());
    EXPECT_EQ(int(grown), input + 24 + (input + 24) % 2);
    bar->setInputMessageString("", false);
    ASSERT_TRUE(pumpUntil([&] { return bar->frame().height() == 58; }));
    EXPECT_EQ(screen->lastBottomOffsetY(), 58);
}

TEST_F(ComposerBarTest, OneCharacterShowsABlueSendButtonAndSpacesAGreyDisabledOne) {
    EXPECT_TRUE(bar->sendButton()->isHidden());
    EXPECT_FALSE(bar->recordButton()->isHidden());
    bar->setInputMessageString("a", true);
    EXPECT_FALSE(bar->sendButton()->isHidden());
    EXPECT_TRUE(bar->recordButton()->isHidden());
    EXPECT_FALSE(bar->sendButton()->disabled());
    EXPECT_EQ(bar->sendButton()->normalTextColor, plat::Color::rgb255(29, 128, 204));

    bar->setInputMessageString("   ", true);
    EXPECT_FALSE(bar->sendButton()->isHidden());
    EXPECT_TRUE(bar->sendButton()->disabled());
    EXPECT_EQ(bar->sendButton()->normalTextColor, plat::Color::rgb255(174, 174, 174));

    bar->setInputMessageString("", true);
    EXPECT_TRUE(bar->sendButton()->isHidden());
    EXPECT_FALSE(bar->recordButton()->isHidden());
}

TEST_F(ComposerBarTest, ReturnAndCtrlReturnSendOrBreakTheLineByTheSettingsMask) {
    ASSERT_EQ(window->firstResponder(), bar->input().get());
    ASSERT_EQ(SettingsArchiver::instance().mask(), SettingsArchiver::kDefaultMask);
    bar->setInputMessageString("a", true);
    press(false);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(bar->inputMessageString(), "a");
    press(true);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(bar->inputMessageString(), "a\n");

    // Ctrl-Return sends instead (the settings window clears both first).
    SettingsArchiver::instance().addOrRemoveSetting(MessagesBottomView::kCommandReturnSendsFlag,
                                                    MessagesBottomView::kReturnSendsFlag | MessagesBottomView::kCommandReturnSendsFlag);
    ASSERT_EQ(SettingsArchiver::instance().mask() & 384, 256);
    bar->setInputMessageString("b", true);
    press(false);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(bar->inputMessageString(), "b\n");
    press(true);
    EXPECT_EQ(sends, 2);
}

TEST_F(ComposerBarTest, ALeftGroupChatShowsStateThreeWithItsBlockedText) {
    ChatsManager::sharedManager().add({TL_chat::create(31, "Gone", nullptr, 3, 0, true, 1)});
    auto left = TL_conversation::create(TL_peerChat::create(31), 0, 0, 0, nullptr, 0, 0, 0);
    bar->setDialog(left);
    bar->setState(MessagesBottomView::BottomStateNormal, true);
    EXPECT_EQ(bar->stateBottom(), MessagesBottomView::BottomStateCannotSend);
    EXPECT_FALSE(bar->secretInfoView()->isHidden());
    EXPECT_TRUE(bar->normalView()->isHidden());
    EXPECT_EQ(bar->encryptedStateTextField()->stringValue(), blockedText(*left));
    EXPECT_FALSE(bar->encryptedStateTextField()->stringValue().empty());
    // The selection view may still be asked for.
    bar->setState(MessagesBottomView::BottomStateSelection, false);
    EXPECT_EQ(bar->stateBottom(), MessagesBottomView::BottomStateSelection);
    EXPECT_FALSE(bar->actionsView()->isHidden());
}

TEST_F(ComposerBarTest, ASecretChatWaitsInStateTwoUntilItsKeyStateIsOneThenShowsTheInputUnanimated) {
    auto params = EncryptedParams::findAndCreate(57);
    params->setState(0);
    auto secret = TL_conversation::create(TL_peerSecret::create(57), 0, 0, 0, nullptr, 0, 0, 0);
    bar->setDialog(secret);
    settle();
    EXPECT_EQ(bar->stateBottom(), MessagesBottomView::BottomStateSecretPending);
    EXPECT_FALSE(bar->secretInfoView()->isHidden());
    EXPECT_FALSE(bar->forwardEnabled());

    params->setState(1);
    ASSERT_TRUE(pumpUntil([&] { return bar->stateBottom() == MessagesBottomView::BottomStateNormal; }));
    EXPECT_FALSE(bar->normalView()->isHidden());
    EXPECT_TRUE(bar->secretInfoView()->isHidden());
    EXPECT_TRUE(bar->normalView()->layer()->animationKeys().empty()) << "no fade";
    EXPECT_EQ(window->firstResponder(), bar->input().get());
}

TEST_F(ComposerBarTest, ThePointerOnTheAttachButtonOpensTheAttachMenuAboveItWithoutAClick) {
    const auto& attach = *bar->attachButton();
    EXPECT_EQ(attach.frame().origin.x, 21);
    plat::synth::mouseMove(*window, bar->convertPointToWindow({200, 20}));
    plat::synth::mouseMove(*window, attach.convertPointToWindow({12, 12}));
    ASSERT_TRUE(bar->menuPopover());
    EXPECT_TRUE(bar->menuPopover()->isShown());
    EXPECT_TRUE(attach.isSelected());
    EXPECT_GT(bar->menuPopover()->popoverWindow()->contentRect().minY(), window->contentRect().minY() + 40);
    bar->menuPopover()->close();
}

TEST_F(ComposerBarTest, TheCameraEntryTakesOneStillOfAtMost640AndIsOffWithoutACamera) {
    plat::UserDefaults::standard().remove(video::kVirtualCamerasKey);
    if (video::CameraCatalog::defaultCamera() >= 0) GTEST_SKIP() << "this machine has a camera of its own";
    EXPECT_FALSE(bar->attachMenu()->items().at(1)->isEnabled());
    EXPECT_FALSE(bar->takePhoto());

    plat::UserDefaults::standard().set(
        video::kVirtualCamerasKey,
        plat::Value::array({plat::Value{{"name", "Desk"}, {"pattern", "testsrc2=size=1280x720:rate=15"}}}));
    plat::MenuPtr menu = bar->attachMenu();
    ASSERT_TRUE(menu->items().at(1)->isEnabled());
    std::vector<std::string> stills;
    bar->setImageCallback([&](const std::optional<std::string>& path, const std::optional<std::string>& data) {
        EXPECT_FALSE(path);
        if (data) stills.push_back(*data);
    });
    menu->items().at(1)->action()(std::any());
    ASSERT_TRUE(pumpUntil([&] { return !stills.empty(); }));
    plat::ImagePtr still = plat::Image::fromData(stills.front());
    ASSERT_TRUE(still);
    EXPECT_EQ(still->pixelWidth(), 640);
    EXPECT_EQ(still->pixelHeight(), 360);
    plat::UserDefaults::standard().remove(video::kVirtualCamerasKey);
    settle();
    EXPECT_EQ(stills.size(), 1u);
}

}  // namespace
}  // namespace chatuitest
