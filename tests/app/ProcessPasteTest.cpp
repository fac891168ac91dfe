// Files pasted into the composer of the running program: alice opens bob's
// conversation and pastes with Ctrl+V what xclip put on the clipboard as
// file URLs. A sparse 5 GiB file gets the size alert at once, with no
// question and no upload; a picture and a PDF ask "Send 2 files from the
// clipboard?", and Send uploads them in their order.

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The buckets of the file store's uploads, in their order.
std::vector<std::string> uploadedBuckets(const testsupport::TestService& service) {
    std::vector<std::string> buckets;
    for (const auto& request : service.requests())
        if (request.method == "POST" && (request.path.rfind("/msgimage/", 0) == 0 || request.path.rfind("/msgfile/", 0) == 0))
            buckets.push_back(request.path.substr(1, request.path.find('/', 1) - 1));
    return buckets;
}

TEST_F(ProcessTest, APastedFiveGibFileGetsTheSizeAlertAndTwoPastedFilesAreAskedAboutThenSentInOrder) {
    if (!testsupport::Kamailio::available() || !hasTool("xclip") || !hasTool("convert"))
        GTEST_SKIP() << "kamailio, xclip or ImageMagick is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::TestService& service = org.service;
    Home home;
    const fs::path huge = home.dir / "huge.iso";
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(5) << 30), 0);  // sparse: nothing is written
        ::close(fd);
    }
    const fs::path photo = home.dir / "photo.png", paper = home.dir / "paper.pdf";
    ASSERT_EQ(testsupport::runCommand("convert -size 300x200 gradient:orange-navy '" + photo.string() + "'").status, 0);
    std::ofstream(paper, std::ios::binary) << "%PDF-1.4\n% a small paper\n";
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));
    ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
    auto copyFiles = [&](const std::vector<fs::path>& files) {
        std::string list;
        for (const auto& file : files) list += "file://" + file.string() + "\\r\\n";
        testsupport::runCommand("printf '" + list + "' | " + x.env() +
                                "xclip -i -selection clipboard -t text/uri-list >/dev/null 2>&1");
    };

    // The huge file: the alert names it; nothing is asked or uploaded.
    copyFiles({huge});
    xdotool("key ctrl+v");
    std::optional<std::array<int, 4>> alert;
    ASSERT_TRUE(waitFor([&] { return (alert = windowGeometry("^File too large$")).has_value(); }, 20)) << app.log();
    shoot("process-paste-too-large.png");
    EXPECT_TRUE(windowGeometries("from the clipboard").empty());
    EXPECT_TRUE(uploadedBuckets(service).empty());
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return windowGeometries("^File too large$").empty(); }, 20));

    // Two files: the question with the count, then both go in their order.
    ASSERT_TRUE(waitFor([&] {
        clickAt(window[0] + window[2] * 65 / 100, window[1] + window[3] - 29);
        return waitForKeyboardFocus(2);
    }, 20));
    copyFiles({photo, paper});
    std::optional<std::array<int, 4>> question;
    ASSERT_TRUE(waitFor([&] {
        xdotool("key ctrl+v");
        return waitFor([&] {
            const auto shown = windowGeometries("^Send 2 files from the clipboard\\?$");
            if (!shown.empty()) question = shown.front();
            return question.has_value();
        }, 3);
    }, 20)) << app.log();
    shoot("process-paste-two-files.png");
    EXPECT_TRUE(uploadedBuckets(service).empty()) << "nothing goes before the answer";
    xdotool("key Return");  // "Send", the default
    ASSERT_TRUE(waitFor([&] { return uploadedBuckets(service).size() == 2; }, 30)) << app.log();
    EXPECT_EQ(uploadedBuckets(service), (std::vector<std::string>{"msgimage", "msgfile"}));

    clickAt(window[0] + kFirstConversationRow.first, window[1] + kFirstConversationRow.second);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
