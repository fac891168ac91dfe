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

using testsupport::runCommand;
using testsupport::waitFor;

// A point of the right pane's empty page, beside the centred settings window.
constexpr int kRightPaneX = 680, kRightPaneY = 400;
// The documents folder pop-up, from the settings window's top left.
constexpr int kDocumentsPopUpX = 340, kDocumentsPopUpY = 527;

std::string focusedName(const testsupport::Xvfb& x) {
    std::string name = runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null").output;
    return name.substr(0, name.find('\n'));
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

    // Ctrl+, opens the settings window on its chat page.
    std::optional<std::array<int, 4>> settings;
    ASSERT_TRUE(waitFor([&] {
        const auto main = windowGeometry();
        if (!main) return false;
        clickAt((*main)[0] + kRightPaneX, (*main)[1] + kRightPaneY);
        xdotool("key ctrl+comma");
        return waitFor([&] { return (settings = windowGeometry("^Preferences$")).has_value(); }, 2);
    }, 20)) << app.log();
    // The pop-up's last entry chooses a folder.
    ASSERT_TRUE(waitFor([&] {
        clickAt((*settings)[0] + kDocumentsPopUpX, (*settings)[1] + kDocumentsPopUpY);
        xdotool("key Up Return");
        return app.waitForLog("open panel shown", 3);
    }, 20)) << app.log();
    std::string chooser;
    ASSERT_TRUE(waitFor([&] {
        chooser = focusedName(x);
        return !chooser.empty() && chooser != "Preferences" && chooser.rfind("Lumoro Phone", 0) != 0;
    }, 15)) << "the folder chooser never took the keyboard";
    xdotool("type --delay 20 '" + chosen.string() + "'");
    shoot("process-documents-folder-chooser.png");
    const fs::path defaults = home.dir / ".config/Lumoro Phone/user-defaults.json";
    auto storedFolder = [&] {
        plat::UserDefaults stored(defaults);
        lumoro::SettingsArchiver archive(stored, std::make_shared<lumoro::LaunchAtLogin>(home.dir / "autostart"));
        return archive.documentsFolder();
    };
    // Return may first take the name field's completion.
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Return");
        return waitFor([&] { return storedFolder() == chosen.string(); }, 3);
    }, 20)) << app.log();
    // The pop-up names the folder.
    ASSERT_TRUE(waitFor([&] { return windowGeometries("^" + chooser + "$").empty(); }, 15));
    shoot("process-documents-folder-chosen.png");

    // Bob's document, sealed in the file store as his upload leaves it, announced by the chat service.
    const std::string remote = "file_walk1.pdf", owner = "7881000002";
    const std::string document = "%PDF-1.4\n" + std::string(20000, 'w') + "\n%%EOF\n";
    ASSERT_TRUE(storeSealedDocument(*org.organisation, remote, owner, document));
    ASSERT_TRUE(org.chat->push("7881000001", pushedFromBob(fileMessage(3, "E-FILE-SIZE:20.02KB E-FILE-PATH:walk.pdf", remote),
                                                           "bob-walk", 1765000003000)));
    ASSERT_TRUE(app.waitForLog("is saved as " + (chosen / "walk.pdf").string(), 30)) << app.log();
    EXPECT_EQ(bytesOf(chosen / "walk.pdf"), document);
    EXPECT_FALSE(fs::exists(home.dir / "Downloads/walk.pdf"));
    EXPECT_FALSE(fs::exists(home.dir / ".local/share/Lumoro Phone/msgfile/walk.pdf"));

    const auto main = windowGeometry();
    ASSERT_TRUE(main);
    clickAt((*main)[0] + kRightPaneX, (*main)[1] + kRightPaneY);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
