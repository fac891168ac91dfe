// Replies far larger than any the service sends legitimately, in the built
// program: alice signs in once as usual, then once with each of the sign-in's
// lookup, token and provisioning and, after sign-in, the company directory
// answered with 50 MB (the usual reply followed by blanks: still JSON). Each
// is refused with its error and the program goes on; the sign-in stops at a
// refused step and goes through when only the directory is refused. The
// program's resident memory at its peak stays within 30 MB of the usual
// sign-in's, measured in the same test.

#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "benchsupport/ResidentPeak.h"

namespace apptest {
namespace {

using Probe = testsupport::OrganisationService::ReplyProbe;
using Shape = testsupport::OrganisationService::ReplyShape;
using testsupport::waitFor;

constexpr const char* kRefused = "a reply larger than 16777216 bytes is refused";
constexpr const char* kDirectoryIn = "company directory of ";
constexpr const char* kDirectoryRefused = "Call getCompanyDirectory error";

struct SignInRun {
    double peakMegabytes = 0;
    bool signedIn = false;
};

TEST_F(ProcessTest, RepliesOfFiftyMegabytesAreRefusedAndCostNoMoreMemoryThanAUsualSignIn) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();

    // One run of the program from its start to the end of the sign-in it was
    // asked for: the main window and the directory, or the refusal.
    auto signIn = [&](const std::optional<std::string>& oversized) {
        org.organisation->probeReplies(oversized ? std::optional(Probe{*oversized, Shape::Oversized}) : std::nullopt);
        Home home;
        useOrganisation(home, *org.organisation);
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        benchsupport::ResidentPeak sampled(app.pid());
        SignInRun run;
        EXPECT_TRUE(app.waitForLog("login window shown")) << app.log();
        typeSignIn("alice", "alice-pw");
        if (oversized) {
            EXPECT_TRUE(app.waitForLog(kRefused, 60)) << *oversized << "\n" << app.log();
        }
        if (!oversized || *oversized == "directory") {
            EXPECT_TRUE(app.waitForLog("main window shown", 60)) << app.log();
            EXPECT_TRUE(app.waitForLog(oversized ? kDirectoryRefused : kDirectoryIn, 60)) << app.log();
        }
        run.signedIn = testsupport::occurrences(app.log(), "main window shown") > 0;
        run.peakMegabytes = sampled.peak();
        EXPECT_EQ(app.stop(), 0) << app.log();
        return run;
    };

    const SignInRun usual = signIn(std::nullopt);
    EXPECT_TRUE(usual.signedIn);
    std::printf("resident peak of a usual sign-in: %.1f MB\n", usual.peakMegabytes);
    for (const char* operation : {"domain", "token", "provisioning", "directory"}) {
        SCOPED_TRACE(operation);
        const SignInRun refused = signIn(std::string(operation));
        std::printf("resident peak with 50 MB on the %s: %.1f MB\n", operation, refused.peakMegabytes);
        EXPECT_EQ(refused.signedIn, std::string(operation) == "directory");
        EXPECT_LT(refused.peakMegabytes, usual.peakMegabytes + 30) << "within 30 MB of the usual sign-in's";
    }
}

}  // namespace
}  // namespace apptest
