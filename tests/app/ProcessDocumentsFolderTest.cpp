// The documents folder of the settings window in the built program, signed
// in as alice: its pop-up's "Choose folder" entry opens the folder chooser,
// the folder typed there becomes the documents folder (kept in the
// settings), and a document bob then sends is saved in it, whole.

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "PushedFiles.h"
#include "platform/core/UserDefaults.h"
#include "store/SettingsArchiver.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// A point of the right pane's empty page, beside the centred settings window.
constexpr int kRightPaneX = 680, kRightPaneY = 400;

TEST_F(ProcessTest, TheChosenDocumentsFolderGetsTheDocumentsReceivedAfterwards) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    const fs::path chosen = home.dir / "Walk documents";
    fs::create_directories(chosen);
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    ASSERT_NO_FATAL_FAILURE(chooseDocumentsFolderInSettings(app, home, chosen, "process-documents-folder"));

    // Bob's document, sealed in the file store as his upload leaves it, announced by the chat service.
    const std::string remote = "file_walk1.pdf", owner = "7881000002";
    const std::string document = "%PDF-1.4\n" + std::string(20000, 'w') + "\n%%EOF\n";
    ASSERT_TRUE(storeSealedDocument(*org.organisation, remote, owner, document));
    ASSERT_TRUE(org.chat->push("7881000001", pushedFromBob(fileMessage(3, "E-FILE-SIZE:20.02KB E-FILE-PATH:walk.pdf", remote),
                                                           "bob-walk", 1765000003000)));
    ASSERT_TRUE(app.waitForLog("is saved as " + (chosen / "walk.pdf").string(), 30)) << app.log();
    EXPECT_EQ(testsupport::readFile(chosen / "walk.pdf"), document);
    EXPECT_FALSE(fs::exists(home.dir / "Downloads/walk.pdf"));
    EXPECT_FALSE(fs::exists(home.dir / ".local/share/Lumoro Phone/msgfile/walk.pdf"));

    const auto main = windowGeometry();
    ASSERT_TRUE(main);
    clickAt((*main)[0] + kRightPaneX, (*main)[1] + kRightPaneY);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
