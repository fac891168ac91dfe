// The own card's export seen from another program: the card's popover runs
// in its own process on an X server of its own, exports the card "abc",
// and xclip reads the import link from the X clipboard.

#include <gtest/gtest.h>

#include <string>

#include "testsupport/ChildProcess.h"
#include "testsupport/LineProcess.h"
#include "testsupport/Xvfb.h"

namespace {

using testsupport::runCommand;

bool toolOnPath(const std::string& tool) {
    return runCommand("command -v " + tool + " >/dev/null 2>&1").status == 0;
}

TEST(CardClipboardTest, TheExportedCardAbcIsTheImportLinkOnTheXClipboard) {
    if (!testsupport::Xvfb::available() || !toolOnPath("xclip")) GTEST_SKIP() << "Xvfb or xclip is not installed";
    testsupport::Xvfb x;
    ASSERT_TRUE(x.start()) << x.error();
    testsupport::LineProcess probe;
    ASSERT_TRUE(probe.start(LUMORO_CARD_PROBE, {"abc"}, x.qtEnvironment()))
        << probe.error();
    const std::string exported =
        probe.waitForLine([](const std::string& line) { return line.rfind("EXPORTED", 0) == 0; }, 60);
    ASSERT_FALSE(exported.empty()) << probe.log();
    EXPECT_EQ(exported, "EXPORTED 0") << "the export closes the popover";
    const auto pasted = runCommand(x.env() + "xclip -o -selection clipboard");
    EXPECT_EQ(pasted.status, 0) << pasted.output;
    EXPECT_EQ(pasted.output, "sorvanta://import?card=abc");
    probe.send("quit");
    probe.stop();
}

}  // namespace
