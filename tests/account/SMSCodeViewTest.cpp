// The code step: digits only, five at most, one sign-in per new complete
// code, Enter, shake, blocking and the slide-down that starts a new stage.

#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/common/LocalizedText.h"
#include "account/signup/LoginSMSCodeView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "uikit/text/TextFieldAdditions.h"
#include "uikit/views/OVView.h"

using namespace lumoro;
using accounttest::settle;

namespace {

struct CodeHost : accounttest::Host {
    std::shared_ptr<LoginSMSCodeView> view = OVView::make<LoginSMSCodeView>(plat::Rect(20, 100, 436, 70));
    std::shared_ptr<accounttest::RecordingController> controller = std::make_shared<accounttest::RecordingController>();
    std::vector<std::string> codesAtSignIn;

    CodeHost() {
        view->setLoginController(controller);
        controller->onSignIn = [this] { codesAtSignIn.push_back(view->oldValue().value_or("")); };
        add(view);
        focus(view->smsCodeTextField().get());
    }
    std::string text() { return view->code(); }
};

}  // namespace

TEST(SMSCodeView, FifthTypedDigitSignsInOnceAndSixthIsDropped) {
    CodeHost host;
    for (const char* digit : {"1", "2", "3", "4"}) host.type(digit);
    EXPECT_EQ(host.controller->signInCalls, 0);
    EXPECT_FALSE(host.view->isValidCode());
    host.type("5");
    EXPECT_EQ(host.controller->signInCalls, 1);
    EXPECT_EQ(host.codesAtSignIn, std::vector<std::string>{"12345"});
    EXPECT_TRUE(host.view->isValidCode());
    host.type("6");
    EXPECT_EQ(host.text(), "12345");
    EXPECT_EQ(host.controller->signInCalls, 1);

    // The same five again after a deletion do not sign in; another digit does.
    host.command("deleteBackward:");
    host.type("5");
    EXPECT_EQ(host.controller->signInCalls, 1);
    host.command("deleteBackward:");
    host.type("9");
    EXPECT_EQ(host.controller->signInCalls, 2);
    EXPECT_EQ(host.codesAtSignIn.back(), "12349");
}

TEST(SMSCodeView, PastedTextKeepsOnlyItsDigits) {
    struct Case {
        const char* pasted;
        const char* kept;
        int signIns;
    };
    for (Case c : {Case{"code: 1 2a3-4 5", "12345", 1}, Case{"abc", "", 0}, Case{"\xF0\x9F\x98\x80" "12", "12", 0},
                   Case{"9876543210", "98765", 1}}) {
        SCOPED_TRACE(c.pasted);
        CodeHost host;
        host.paste(c.pasted);
        EXPECT_EQ(host.text(), c.kept);
        EXPECT_EQ(host.controller->signInCalls, c.signIns);
    }
}

TEST(SMSCodeView, EnterSignsInWhateverTheFieldHolds) {
    CodeHost host;
    EXPECT_TRUE(host.command("insertNewline:"));
    EXPECT_EQ(host.controller->signInCalls, 1);
    host.type("12");
    EXPECT_TRUE(host.command("insertNewline:"));
    EXPECT_EQ(host.controller->signInCalls, 2);
    EXPECT_TRUE(host.command("cancelOperation:"));
    EXPECT_EQ(host.controller->backEditCalls, 1);
}

TEST(SMSCodeView, ShakeKeepsTheSelectionAndTheFocus) {
    CodeHost host;
    host.type("1234");
    textfield::setSelectionRange(*host.view->smsCodeTextField(), {1, 2});
    unsigned long beeps = plat::beepCount();
    host.view->performShake();
    EXPECT_EQ(plat::beepCount(), beeps + 1);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !host.view->smsCodeTextField()->wantsLayer(); }));
    EXPECT_NE(host.view->smsCodeTextField()->currentEditor(), nullptr);
    EXPECT_EQ(host.editor()->selectedRange(), (plat::TextRange{1, 2}));
}

TEST(SMSCodeView, BlockingGreysAndUnblockingRefocuses) {
    CodeHost host;
    host.type("12");
    host.view->performBlocking(true);
    EXPECT_FALSE(host.view->smsCodeTextField()->isEnabled());
    EXPECT_EQ(host.view->smsCodeTextField()->textColor(), plat::Color::rgb255(136, 136, 136));
    host.focus(nullptr);
    host.view->performBlocking(false);
    settle();
    EXPECT_TRUE(host.view->smsCodeTextField()->isEnabled());
    EXPECT_NE(host.view->smsCodeTextField()->currentEditor(), nullptr);
    EXPECT_EQ(host.editor()->selectedRange(), (plat::TextRange{2, 0}));
}

TEST(SMSCodeView, SlideDownStartsANewCodeStage) {
    CodeHost host;
    host.type("12345");
    ASSERT_EQ(host.controller->signInCalls, 1);
    plat::Point before = host.view->frame().origin;
    host.view->performSlideDownWithDuration(0.2f);
    EXPECT_EQ(host.text(), "");
    EXPECT_FALSE(host.view->oldValue());
    EXPECT_EQ(host.view->layer()->animationKeys(), std::vector<std::string>{"position"});
    // The move's end becomes the frame as the animation starts.
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.view->frame().origin == plat::Point{before.x, before.y - 50}; }));
    ASSERT_TRUE(uitest::pumpUntil([&] {
        auto& placeholder = host.view->smsCodeTextField()->placeholderAttributedString();
        return placeholder && placeholder->utf8() == localizedText("Login.code");
    }));
    EXPECT_NE(host.view->smsCodeTextField()->currentEditor(), nullptr);
    // The previous code counts as new again.
    host.type("12345");
    EXPECT_EQ(host.controller->signInCalls, 2);
}

TEST(SMSCodeView, CallTextFieldFollowsTheSizeAndItsLinksAskForTheSms) {
    CodeHost host;
    host.view->changeCallTextFieldString("ignored");  // no field yet: nothing happens
    auto link = OVHyperlinkTextField::defaultTextField();
    host.view->setCallTextField(link);
    host.view->addSubview(link);
    host.view->setFrameSize({400, 100});
    EXPECT_EQ(link->frame().size, (plat::Size{280, 39}));
    host.view->changeCallTextFieldString("Send again");
    EXPECT_EQ(link->stringValue(), "Send again");
    host.view->handleURLClick("anything");
    EXPECT_EQ(host.controller->sendSmsCalls, 1);
}
