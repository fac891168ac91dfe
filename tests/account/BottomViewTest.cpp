// The notice strip: the countdown's minutes and two-digit seconds, the one
// call request at the end, restarts and stops, the SMS link, and the
// translucent footer.

#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/common/CountdownText.h"
#include "account/common/LocalizedText.h"
#include "account/signup/LoginBottomView.h"
#include "account/signup/PBXLoginFooterView.h"
#include "uikit/views/OVView.h"

using namespace lumoro;

namespace {

// Members are built before the constructor body runs, so the view and the recording controller
// both exist when they are joined. The controller is attached before the view enters the window,
// so a request made from then on is counted.
struct BottomHost : accounttest::Host {
    std::shared_ptr<LoginBottomView> view = OVView::make<LoginBottomView>(plat::Rect(20, 20, 436, 53));
    std::shared_ptr<accounttest::RecordingController> controller = std::make_shared<accounttest::RecordingController>();
    BottomHost() {
        view->setLoginController(controller);
        add(view);
    }
    std::string message() { return view->callTextField()->attributedStringValue().utf8(); }
    // Builds the expected text from the same localized strings the view uses, so a change of
    // wording does not break the tests. The seconds come in as finished text because the padding
    // is part of what is checked: 65 seconds is passed as 1 and "05".
    std::string countdown(int minutes, const char* seconds) {
        return localizedText("Login.WeSendSms") + "\n" +
               formatIntegerAndText(localizedText("Login.willCallYou"), minutes, seconds);
    }
};

}  // namespace

TEST(LoginBottomView, CountdownShowsMinutesAndTwoDigitSeconds) {
    struct Case {
        int start;
        int minutes;
        const char* seconds;
    };
    // The cases cover a padded remainder (65 = 1 * 60 + 5), an exact minute ("00"), less than a
    // minute (minutes stay 0) and more than one minute (125 = 2 * 60 + 5).
    for (Case c : {Case{65, 1, "05"}, Case{60, 1, "00"}, Case{9, 0, "09"}, Case{125, 2, "05"}}) {
        BottomHost host;
        host.view->startTimer(c.start);
        // Nothing pumps the run loop after startTimer, so the first text has to be written by the
        // call itself, and timeToCall still holds the full start value.
        EXPECT_EQ(host.message(), host.countdown(c.minutes, c.seconds)) << c.start;
        EXPECT_EQ(host.view->timeToCall(), c.start);
        host.view->stopTimer();
    }
    // A doubled percent sign comes out as one, numbered placeholders may swap the arguments, and
    // an unknown placeholder such as %s is left as it stands.
    EXPECT_EQ(formatIntegerAndText("in %d:%@ (100%%)", 1, "05"), "in 1:05 (100%)");
    EXPECT_EQ(formatIntegerAndText("%2$@ / %1$d %s", 3, "x"), "x / 3 %s");
}

TEST(LoginBottomView, ZeroStartRequestsTheCallOnceAtOnce) {
    for (int start : {0, -4}) {
        BottomHost host;
        // A marker text: any countdown written by startTimer would replace it.
        host.view->callTextField()->setStringValue(std::string("before"));
        host.view->startTimer(start);
        EXPECT_EQ(host.controller->callRequests, 1);
        EXPECT_EQ(host.message(), "before");  // no countdown shown
        EXPECT_FALSE(host.view->timer());
        // Waits longer than one tick of a second, so a timer left running would show up as a
        // second request.
        uitest::pumpFor(1.3);
        EXPECT_EQ(host.controller->callRequests, 1);
    }
}

TEST(LoginBottomView, CountdownEndsInOneRequestAndRestartsReplaceIt) {
    BottomHost host;
    host.view->startTimer(30);
    host.view->startTimer(2);  // replaces the first countdown
    // Ticks by hand, without the run loop: 2 to 1 asks for nothing, 1 to 0 asks for the call. Had
    // the first countdown survived, 28 seconds would still be left here.
    host.view->timerTick();
    EXPECT_EQ(host.controller->callRequests, 0);
    host.view->timerTick();
    EXPECT_EQ(host.controller->callRequests, 1);
    EXPECT_FALSE(host.view->timer());

    // The real timer: one tick a second, one request at the end.
    host.view->startTimer(1);
    // The count adds up over the whole test: one request from the manual ticks, one from this real
    // countdown.
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.controller->callRequests == 2; }, 10));
    uitest::pumpFor(1.2);
    EXPECT_EQ(host.controller->callRequests, 2);

    host.view->startTimer(1);
    // Stopped before its first tick, so this countdown must not add to the two requests already
    // made.
    host.view->stopTimer();
    uitest::pumpFor(1.3);
    EXPECT_EQ(host.controller->callRequests, 2);
}

TEST(LoginBottomView, AppCodeMessageCarriesTheSmsLink) {
    BottomHost host;
    host.view->startTimer(65);
    std::string countdown = host.message();
    host.view->setIsAppCodeSent(false);  // only the flag changes
    EXPECT_EQ(host.message(), countdown);
    host.view->setIsAppCodeSent(true);
    EXPECT_TRUE(host.view->isAppCodeSent());
    plat::AttributedString message = host.view->callTextField()->attributedStringValue();
    EXPECT_EQ(message.utf8(), localizedText("Login.EnterCodeFromApp") + "\n" +
                                  localizedText("Login.SendSmsIfNotReceivedAppCode"));
    // The link is the second line of the message, so its style is read at the last character.
    // Index 0 lies in the first line, which has the plain grey.
    plat::TextStyle link = message.styleAt(message.length() - 1);
    EXPECT_EQ(link.link, std::optional<std::string>(LoginBottomView::kSendSmsLink));
    EXPECT_EQ(link.foregroundColor, plat::Color::rgb255(29, 128, 204));
    EXPECT_EQ(message.styleAt(0).foregroundColor, plat::Color::rgb255(174, 174, 174));
    // The next tick writes the countdown over it; the timer kept running.
    host.view->timerTick();
    // One tick takes 65 to 64, which reads 1:04. Setting the flag replaced the text only and left
    // the remaining time alone.
    EXPECT_EQ(host.message(), host.countdown(1, "04"));

    // The argument is deliberately not kSendSmsLink: any clicked link asks for the SMS.
    host.view->handleURLClick("whatever");
    EXPECT_EQ(host.controller->sendSmsCalls, 1);
    host.view->stopTimer();
}

TEST(PBXLoginFooterView, FillsWithTranslucentWhite) {
    auto footer = OVView::make<PBXLoginFooterView>(plat::Rect(0, 0, 40, 10));
    plat::ImagePtr shot = footer->snapshot();
    // The footer is drawn without a window behind it, so the alpha read here is that of its own
    // fill. Red stays near 1.0 rather than 0.4, which means the pixel's colour is not multiplied
    // by its alpha.
    plat::Color pixel = shot->pixelAt(5, 5);
    EXPECT_NEAR(pixel.alpha, 0.4, 0.01);
    EXPECT_NEAR(pixel.red, 1.0, 0.01);
}
