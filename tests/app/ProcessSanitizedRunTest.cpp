// The program of the sanitizer build (-DLUMORO_ASAN=ON: AddressSanitizer,
// LeakSanitizer and UndefinedBehaviorSanitizer) through a user's session:
// the sign-in, a call from bob answered at the prompt and hung up by him, a
// text from bob answered in his conversation, and Ctrl+Q. Any sanitizer
// report (written to files of the run's own) or an exit other than 0 fails
// it. The sanitizer build runs it on its own program; another build runs
// it on the sanitized program that LUMORO_SANITIZED_APP names
// (scripts/sanitized-run builds that program alone and uses this build's
// tests), and skips it without one: the same steps on the plain program
// are the other process tests'.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/Kamailio.h"

namespace apptest {
namespace {

using testsupport::waitFor;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The sanitizers' reports of the run, each file's text.
std::vector<std::string> reportsIn(const fs::path& folder) {
    std::vector<std::string> reports;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(folder, none)) {
        std::ifstream in(entry.path());
        reports.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return reports;
}

// The sanitized program to run, if any.
std::string sanitizedProgram() {
    if (const char* named = std::getenv("LUMORO_SANITIZED_APP"); named && *named) return named;
    return kSanitized ? LUMORO_APP_PATH : "";
}

TEST_F(ProcessTest, ASessionOfTheSanitizedProgramEndsWithoutAReportAndWithZero) {
    const std::string program = sanitizedProgram();
    if (program.empty()) GTEST_SKIP() << "no sanitized program: the sanitizer build (-DLUMORO_ASAN=ON) runs it";
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    const fs::path reports = home.dir / "sanitizer-reports";
    fs::create_directories(reports);
    std::vector<std::string> environment = {
        "ASAN_OPTIONS=detect_leaks=1:log_path=" + (reports / "asan").string(),
        "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + (reports / "ubsan").string(),
    };
    // The suppressions the build's tests run with (third-party libraries
    // only), without the count of what they held back: a file is a report.
    const char* leaks = std::getenv("LSAN_OPTIONS");
    environment.push_back(std::string("LSAN_OPTIONS=") + (leaks ? std::string(leaks) + ":" : "") +
                          "print_suppressions=0");
    AppRun app(program, {}, home, x.display(), {}, environment);
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    // A call: bob rings, alice answers at the prompt, bob hangs up.
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + org.kamailio.domain()));
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 60)) << app.log() << bob.log();
    ASSERT_TRUE(answerThePromptWithReturn()) << "the prompt never took the keyboard";
    ASSERT_TRUE(bob.waitForLog("Call established", 30)) << bob.log() << app.log();
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 30)) << app.log();

    // A message: bob's text opens his conversation, alice types her answer.
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));
    ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 30)) << app.log();
    xdotool("type --delay 30 'hello bob'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return !postedTextsTo(*org.chat, "7881000002").empty(); }, 30)) << app.log();

    EXPECT_EQ(quitWithCtrlQ(app, 60), 0) << app.log();
    for (const std::string& report : reportsIn(reports)) ADD_FAILURE() << "a sanitizer report:\n" << report;
}

}  // namespace
}  // namespace apptest
