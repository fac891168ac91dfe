// The file utilities' host of the running program, over a settings archive
// of its own: the documents folder, the notification sound and the flags come
// from the archive, and the folder chooser answers the chosen folder (none
// on cancel). The shared utilities then put received documents there.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/ShellFileUtilsHost.h"
#include "foundation/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/OpenPanel.h"
#include "store/LaunchAtLogin.h"
#include "store/SettingsArchiver.h"
#include "testsupport/TestEnvironment.h"
#include "uitest/UiTestEnvironment.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

TEST(ShellFileUtilsHost, ReadsTheSettingsArchiveAndChoosesFolders) {
    testsupport::TempDir dir;
    plat::UserDefaults defaults(dir / "defaults.json");
    lumoro::SettingsArchiver archive(defaults, std::make_shared<lumoro::LaunchAtLogin>(dir / "autostart"));
    lumoro::ShellFileUtilsHost host(archive);

    const fs::path chosen = dir / "Received documents";
    ASSERT_TRUE(archive.setDocumentsFolder(chosen));
    EXPECT_EQ(host.documentsFolder(), chosen);
    EXPECT_EQ(host.soundNotification(), archive.soundNotification());
    archive.addSetting(4096);
    EXPECT_TRUE(host.checkMaskedSetting(4096));
    archive.removeSetting(4096);
    EXPECT_FALSE(host.checkMaskedSetting(4096));

    // The folder dialog answers the chosen folder, or an empty path on cancel.
    struct HandlerReset {
        ~HandlerReset() { plat::OpenPanel::setShownHandler({}); }
    } reset;
    bool cancel = false;
    plat::OpenPanel::setShownHandler([&](plat::OpenPanel& panel) {
        if (cancel) panel.cancel();
        else panel.choose({chosen});
    });
    std::optional<fs::path> answer;
    host.runChooseFolderPanel([&](fs::path folder) { answer = folder; });
    ASSERT_TRUE(uitest::pumpUntil([&] { return answer.has_value(); }, 10));
    EXPECT_EQ(*answer, chosen);
    cancel = true;
    answer.reset();
    host.runChooseFolderPanel([&](fs::path folder) { answer = folder; });
    ASSERT_TRUE(uitest::pumpUntil([&] { return answer.has_value(); }, 10));
    EXPECT_TRUE(answer->empty());
}

// With the host installed, a received document's path lies in the chosen folder.
TEST(ShellFileUtilsHost, ReceivedDocumentsGoToTheChosenFolder) {
    testsupport::TempDir dir;
    plat::UserDefaults defaults(dir / "defaults.json");
    lumoro::SettingsArchiver archive(defaults, std::make_shared<lumoro::LaunchAtLogin>(dir / "autostart"));
    ASSERT_TRUE(archive.setDocumentsFolder(dir / "Papers"));
    auto previous = lumoro::FileUtilsHost::current();
    lumoro::FileUtilsHost::install(std::make_shared<lumoro::ShellFileUtilsHost>(archive));
    lumoro::DocumentInfo document;
    document.fileName = "plan.pdf";
    document.mimeType = "application/pdf";
    const auto path = lumoro::documentPath(document);
    ASSERT_TRUE(path);
    EXPECT_EQ(fs::path(*path).parent_path(), dir / "Papers");
    lumoro::FileUtilsHost::install(previous);
}

// The bundled sent sound plays through the audio output (here the output
// unit's file device, which writes what it plays to a WAV file).
TEST(ShellFileUtilsHost, TheSentSoundPlaysThroughTheAudioOutput) {
    testsupport::TempDir dir;
    const fs::path played = dir / "played.wav";
    plat::UserDefaults::standard().set("voice.playbackFile", plat::Value(played.string()));
    plat::UserDefaults scratch(dir / "defaults.json");
    lumoro::SettingsArchiver archive(scratch, std::make_shared<lumoro::LaunchAtLogin>(dir / "autostart"));
    lumoro::ShellFileUtilsHost host(archive);
    plat::log::Capture log;
    host.playSound("sent", "caf");
    EXPECT_TRUE(log.contains("the sound sent.caf plays")) << log.joined();
    // 0.14 s at 48 kHz, 16-bit mono, after the 44-byte header.
    EXPECT_TRUE(uitest::pumpUntil([&] {
        std::error_code error;
        return fs::file_size(played, error) > 44 + 2 * 6000;
    }, 10));
    host.playSound("no such sound", "caf");
    EXPECT_TRUE(log.contains("is not in the bundle"));
    plat::UserDefaults::standard().set("voice.playbackFile", plat::Value(""));
}

}  // namespace
}  // namespace apptest
