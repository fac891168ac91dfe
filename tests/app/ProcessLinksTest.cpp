// Links in received messages, in the built program signed in as alice: a
// click on a web address or a mailto: address hands exactly that link to the
// desktop's opener (xdg-open, a recorder script on the PATH here), a scheme
// written in capitals too, and a file: link in a message is not opened.

#include <string>

#include <gtest/gtest.h>

#include "LinkLines.h"
#include "OpenerRecorder.h"
#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(ProcessTest, AClickedLinkReachesTheDesktopsOpenerAndOtherSchemesDoNot) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    const OpenerRecorder opener(home);
    auto openedLinks = [&] { return opener.opened(); };
    AppRun app(LUMORO_APP_PATH, {}, home, x.display(), {}, {opener.pathEntry()});
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));

    // The newest text is the lowest line of links; two shots that agree: it
    // stopped sliding in.
    auto lowestLinks = [&](const std::string& shot) {
        LinkLine line, previous;
        EXPECT_TRUE(waitFor([&] {
            const auto screen = shoot(shot);
            if (!screen) return false;
            previous = line;
            line = lowestLinkLine(*screen, window);
            return line.lastGroupLeft > 0 && line.y == previous.y && line.right == previous.right;
        }, 20)) << app.log();
        return line;
    };

    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "file:///etc/passwd", "bob-file")));
    const LinkLine file = lowestLinks("process-links-file.png");
    ASSERT_GT(file.y, 0);
    const size_t refusedBefore = testsupport::occurrences(app.log(), "is not opened");
    clickAt((file.left + file.right) / 2, file.y);
    EXPECT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), "is not opened") > refusedBefore; }, 15))
        << app.log();

    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001",
                                                   "see https://example.test/x and mailto:a@b.test", "bob-links")));
    LinkLine links;
    ASSERT_TRUE(waitFor([&] {
        links = lowestLinks("process-links.png");
        return links.right - links.left > file.right - file.left + 50;
    }, 20)) << app.log();
    clickAt((links.left + links.firstGroupRight) / 2, links.y);
    ASSERT_TRUE(waitFor([&] { return openedLinks() == "https://example.test/x\n"; }, 15)) << openedLinks() << app.log();
    clickAt((links.lastGroupLeft + links.right) / 2, links.y);
    ASSERT_TRUE(waitFor([&] { return openedLinks() == "https://example.test/x\nmailto:a@b.test\n"; }, 15))
        << openedLinks() << app.log();
    EXPECT_EQ(openedLinks().find("passwd"), std::string::npos);

    // A scheme in capitals is a web link too, and reaches the opener as written.
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "HTTPS://UPPER.TEST/X", "bob-upper")));
    LinkLine upper;
    ASSERT_TRUE(waitFor([&] {
        upper = lowestLinks("process-links-upper.png");
        // It starts where the text does, left of the line before's "see".
        return upper.left > 0 && upper.left < links.left - 10;
    }, 20)) << app.log();
    clickAt((upper.left + upper.right) / 2, upper.y);
    const std::string before = "https://example.test/x\nmailto:a@b.test\n";
    ASSERT_TRUE(waitFor([&] { return openedLinks() == before + "HTTPS://UPPER.TEST/X\n"; }, 15))
        << openedLinks() << app.log();
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
