// The phone sign-up screen against a loopback service: a valid number asks
// for a code once, the fifth code digit checks it once, a verified number
// opens the registration screen; refused numbers and codes send nothing or
// show the service's reason. Writes screenshots of each step.

#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/common/LocalizedText.h"
#include "account/signup/PhoneSignUpViewController.h"
#include "platform/core/UserDefaults.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "testsupport/TestService.h"
#include "uikit/screens/OVNavigationController.h"

using namespace lumoro;
using accounttest::settle;
using testsupport::Reply;

namespace {

constexpr const char* kVerifyPath = "/restapi/verify/phone/";
constexpr const char* kGoodCode = "24680";

struct FlowHost : accounttest::Host {
    testsupport::TestService service;
    lumRestfulAPI api;
    std::shared_ptr<OVNavigationController> navigation;
    std::shared_ptr<PhoneSignUpViewController> screen;
    std::vector<RegistrationDetails> registered;

    FlowHost() : accounttest::Host({600, 450}) {
        auto& defaults = plat::UserDefaults::standard();
        defaults.set(settings::kServiceAccountUser, "svc-account");
        defaults.set(settings::kServiceAccountPassword, "Acc0unt-Pa55word");
        api.setMUrlRoot(service.url("/restapi/"));
        service.handle("POST", kVerifyPath, [](const testsupport::RecordedRequest& r) {
            if (r.field("action") == "request") return Reply::json({{"status", "ok"}});
            if (r.field("code") == kGoodCode) return Reply::json({{"status", "ok"}, {"key", "hash-1"}});
            return Reply::json({{"status", "error"}, {"error", "Wrong code"}});
        });
        setenv("LC_ALL", "C", 1);
        navigation = OVViewController::make<OVNavigationController>(plat::Rect(0, 0, 600, 450));
        screen = OVViewController::make<PhoneSignUpViewController>(plat::Rect(0, 0, 600, 450), &api);
        unsetenv("LC_ALL");
        screen->setRegistrationHandler([this](const RegistrationDetails& d) { registered.push_back(d); });
        add(navigation->view());
        navigation->pushViewController(screen, false);
        settle();
    }
    LoginCountrySelectorView& selector() { return *screen->countrySelectorView(); }
    LoginSMSCodeView& codeView() { return *screen->smsCodeView(); }
    size_t requests(const char* action) {
        size_t count = 0;
        for (const auto& r : service.requestsTo("POST", kVerifyPath))
            if (r.field("action") == action) ++count;
        return count;
    }
    // The n-th verification request, once it arrived (the UI loop runs meanwhile).
    std::optional<testsupport::RecordedRequest> waitForRequest(size_t n) {
        uitest::pumpUntil([&] { return service.requestsTo("POST", kVerifyPath).size() >= n; }, 10);
        auto all = service.requestsTo("POST", kVerifyPath);
        if (all.size() < n) return std::nullopt;
        return all[n - 1];
    }
    void enterNumber(const std::string& pasted) {
        ASSERT_TRUE(focus(selector().numberTextField().get()));
        paste(pasted);
        settle();
        ASSERT_TRUE(focus(selector().numberTextField().get()));
        command("insertNewline:");
    }
    void reachCodeStage() {
        enterNumber("+4915123456789");
        ASSERT_TRUE(uitest::pumpUntil([&] { return screen->stage() == PhoneSignUpViewController::Stage::Code; }));
        ASSERT_TRUE(uitest::pumpUntil([&] { return codeView().smsCodeTextField()->currentEditor() != nullptr; }));
    }
    std::string errorLine() {
        auto& error = *screen->buttonAndErrorView()->errorTextField();
        return error.isHidden() ? std::string() : error.stringValue();
    }
    void shot(const std::string& name) {
        settle(0.4);
        window.displayIfNeeded();
        window.snapshot()->writePNG(accounttest::screenshotFolder() / (name + ".png"));
    }
};

}  // namespace

TEST(PhoneSignUpFlow, NumberThenCodeThenRegistration) {
    FlowHost host;
    host.shot("1-phone-number-empty");
    host.enterNumber("+4915123456789");
    auto request = host.waitForRequest(1);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("phone"), "+4915123456789");
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.screen->stage() == PhoneSignUpViewController::Stage::Code; }));
    EXPECT_FALSE(host.codeView().isHidden());
    EXPECT_FALSE(host.selector().numberTextField()->isEnabled());
    EXPECT_TRUE(host.screen->bottomView()->timer());
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.codeView().smsCodeTextField()->currentEditor() != nullptr; }));
    host.shot("2-code-step");

    for (const char* digit : {"2", "4", "6", "8"}) host.type(digit);
    settle(0.2);
    EXPECT_EQ(host.requests("submit"), 0u);
    host.type("0");
    auto submit = host.waitForRequest(2);
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->field("code"), kGoodCode);
    EXPECT_EQ(submit->field("phone"), "+4915123456789");
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.screen->registrationScreen() != nullptr; }));
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.navigation->currentController() == host.screen->registrationScreen(); }));
    auto registration = host.screen->registrationScreen();
    EXPECT_EQ(registration->phone_code(), kGoodCode);
    EXPECT_EQ(registration->phone_code_hash(), "hash-1");
    EXPECT_FALSE(host.screen->bottomView()->timer());
    host.shot("3-registration");

    registration->firstNameTextField()->setStringValue(std::string("Ann"));
    registration->signUp();
    ASSERT_EQ(host.registered.size(), 1u);
    EXPECT_EQ(host.registered[0].phoneNumber, "+4915123456789");
    EXPECT_EQ(host.requests("request"), 1u);
    EXPECT_EQ(host.requests("submit"), 1u);
}

TEST(PhoneSignUpFlow, RefusedCodeShakesAndTheSameFiveAreNotSentAgain) {
    FlowHost host;
    host.reachCodeStage();
    host.type("11111");
    ASSERT_TRUE(host.waitForRequest(2));
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.errorLine() == "Wrong code"; }));
    host.shot("4-wrong-code");
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.codeView().smsCodeTextField()->isEnabled(); }));
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.codeView().smsCodeTextField()->currentEditor() != nullptr; }));
    host.command("deleteBackward:");
    host.type("1");
    settle(0.3);
    EXPECT_EQ(host.requests("submit"), 1u);
    // Letters never reach the code, and Enter with fewer than five digits sends nothing.
    host.codeView().smsCodeTextField()->setStringValue(std::string());
    host.type("12a4");
    EXPECT_EQ(host.codeView().code(), "124");
    host.command("insertNewline:");
    settle(0.3);
    EXPECT_EQ(host.requests("submit"), 1u);
    EXPECT_EQ(host.errorLine(), localizedText("Login.InvalidCode"));
    // Escape goes back to the number.
    host.command("cancelOperation:");
    EXPECT_EQ(host.screen->stage(), PhoneSignUpViewController::Stage::Number);
    EXPECT_TRUE(host.selector().numberTextField()->isEnabled());
}

TEST(PhoneSignUpFlow, NumbersThatAreNotValidAreNotSent) {
    struct Case {
        const char* pasted;
    };
    std::string twoHundred(200, '5');
    for (const char* pasted : {"+49 151", "call me maybe", "+999 1234 5678", twoHundred.c_str(), "\xF0\x9F\x93\x9E"}) {
        SCOPED_TRACE(pasted);
        FlowHost host;
        host.enterNumber(pasted);
        settle(0.3);
        EXPECT_EQ(host.service.requestCount(), 0u);
        EXPECT_EQ(host.screen->stage(), PhoneSignUpViewController::Stage::Number);
        ASSERT_TRUE(uitest::pumpUntil([&] { return host.errorLine() == localizedText("Login.InvalidPhoneNumber"); }));
        if (std::string(pasted) == "+999 1234 5678") host.shot("5-unknown-country");
    }
}

TEST(PhoneSignUpFlow, UnreachableServiceIsReportedAndTheNumberStaysEditable) {
    FlowHost host;
    host.service.stop();
    host.enterNumber("+33612345678");
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.errorLine() == localizedText("Login.NoConnection"); }, 20));
    EXPECT_EQ(host.screen->stage(), PhoneSignUpViewController::Stage::Number);
    EXPECT_TRUE(host.selector().numberTextField()->isEnabled());
    EXPECT_FALSE(host.screen->buttonAndErrorView()->textButton()->disable());
}
