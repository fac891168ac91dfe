// Links handed to the desktop's opener: xdg-open is a recorder script on the
// PATH that writes its arguments (and the activation token it was given)
// to a file, so what reaches the opener is what the file holds.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ui/Workspace.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class WorkspaceLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "bin");
        const fs::path script = dir / "bin" / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"${XDG_ACTIVATION_TOKEN:-none}\" \"$*\" >> '"
                              << (dir / "opened").string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        oldPath_ = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", ((dir / "bin").string() + ":" + oldPath_).c_str(), 1);
        setenv("XDG_ACTIVATION_TOKEN", "ours", 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("XDG_ACTIVATION_TOKEN");
    }
    std::string opened() const {
        std::ifstream in(dir / "opened");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    size_t openedLines() const {
        const std::string text = opened();
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    testsupport::TempDir dir;
    std::string oldPath_;
};

TEST_F(WorkspaceLinksTest, OnlyWebAndMailLinksReachTheOpener) {
    EXPECT_TRUE(plat::workspace::openLink("https://example.test/x", false));
    ASSERT_TRUE(testsupport::waitFor([&] { return openedLines() == 1; }, 10));
    EXPECT_TRUE(plat::workspace::openLink("mailto:a@b.test", true));
    ASSERT_TRUE(testsupport::waitFor([&] { return openedLines() == 2; }, 10));
    // Quotes and spaces reach the opener percent-encoded, as one argument.
    EXPECT_TRUE(plat::workspace::openLink("http://example.test/a\"b'c d", false));
    ASSERT_TRUE(testsupport::waitFor([&] { return openedLines() == 3; }, 10));
    EXPECT_EQ(opened(),
              "ours|https://example.test/x\n"
              "none|mailto:a@b.test\n"
              "ours|http://example.test/a%22b'c%20d\n");

    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/", "sorvanta://x",
                                "http://example.test/\x01", "https://example.test/a\nb", "http://", "mailto:", "",
                                "no scheme at all"})
        EXPECT_FALSE(plat::workspace::openLink(refused, false)) << refused;

    // A very long link is handed on whole, as one argument.
    const std::string longLink = "https://example.test/" + std::string(100000, 'a');
    EXPECT_TRUE(plat::workspace::openLink(longLink, false));
    ASSERT_TRUE(testsupport::waitFor([&] { return openedLines() == 4; }, 10));
    EXPECT_NE(opened().find("ours|" + longLink + "\n"), std::string::npos);
    EXPECT_EQ(openedLines(), 4u);

    // Schemes in capitals are the same schemes; the link goes out as written.
    EXPECT_TRUE(plat::workspace::openLink("HTTPS://UPPER.TEST/X", false));
    EXPECT_TRUE(plat::workspace::openLink("MailTo:A@B.TEST", false));
    ASSERT_TRUE(testsupport::waitFor([&] { return openedLines() == 6; }, 10));
    const std::string text = opened();
    EXPECT_NE(text.find("|HTTPS://UPPER.TEST/X\n"), std::string::npos) << text;
    EXPECT_NE(text.find("|MailTo:A@B.TEST\n"), std::string::npos) << text;
}

}  // namespace
