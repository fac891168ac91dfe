// The settings archive and the launch-at-login item.

#include "platform/core/StandardFolders.h"
#include "store/SettingsArchiver.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace storetest {
namespace {

using lumoro::SettingsArchiver;
namespace bit = lumoro::settings_bit;

// Whatever these helpers make works on the same two paths in the temporary folder. A second pair
// of defaults and archiver therefore sees what the first pair wrote, which is how the tests play a
// restart.
class ArchiveTest : public ::testing::Test {
protected:
    std::unique_ptr<plat::UserDefaults> defaults() {
        return std::make_unique<plat::UserDefaults>(temp / "user-defaults.json");
    }
    std::unique_ptr<SettingsArchiver> archiver(plat::UserDefaults& store) {
        // The program path contains a space on purpose; the autostart test checks that it gets
        // quoted.
        return std::make_unique<SettingsArchiver>(
            store, std::make_shared<lumoro::LaunchAtLogin>(temp / "autostart", "/opt/lumoro phone/bin/lumoro-phone"));
    }
    testsupport::TempDir temp;
};

TEST_F(ArchiveTest, AFreshArchiveHasTheDefaults) {
    auto store = defaults();
    auto settings = archiver(*store);
    for (int32_t set : {8, 16, 128, 512, 8192}) EXPECT_TRUE(settings->checkMaskedSetting(set)) << set;
    for (int32_t clear : {2, 4, 32, 64, 256, 1024, 2048, 4096, 16384})
        EXPECT_FALSE(settings->checkMaskedSetting(clear)) << clear;
    // Asking for no bits at all is always fulfilled.
    EXPECT_TRUE(settings->checkMaskedSetting(0));
    // The sum of the bits that are set in a fresh archive: 8 + 16 + 128 + 512 + 8192 = 8856.
    EXPECT_EQ(settings->mask(), 8856);
    // contain() gives back the part of the asked bits that is set: 8 is in 8856 and 2 is not, so
    // 10 yields 8.
    EXPECT_EQ(settings->contain(8 | 2), 8);
    // 10 * 1024 * 1024 bytes.
    EXPECT_EQ(settings->autoDownloadLimitSize(), 10485760);
    EXPECT_EQ(settings->soundNotification(), "DefaultSoundName");
    EXPECT_EQ(settings->documentsFolder(), plat::folders::downloads().string());
    EXPECT_EQ(settings->supportUserId(), 0u);
}

// Keeps every mask it is told, so a test can check both the values and how often it was called.
class CountingListener : public lumoro::SettingsListener {
public:
    void didChangeSettingsMask(int32_t mask) override { masks.push_back(mask); }
    std::vector<int32_t> masks;
};

TEST_F(ArchiveTest, AToggledBitTellsListenersAndSurvivesARestart) {
    auto store = defaults();
    auto settings = archiver(*store);
    auto listener = std::make_shared<CountingListener>();
    settings->addEventListener(listener);
    settings->addOrRemoveSetting(bit::kAutoVideoGroup);
    // The listener gets the whole new mask, not the changed bit: 8856 | 2 is 8858.
    EXPECT_EQ(listener->masks, std::vector<int32_t>{8856 | 2});
    settings->addSetting(bit::kBlockedUsersLoaded);  // listeners are not told
    EXPECT_EQ(listener->masks.size(), 1u);
    // After removal the next toggle still changes the mask, but the list must stay at one entry.
    settings->removeEventListener(listener);
    settings->addOrRemoveSetting(bit::kSoundEffects);
    EXPECT_EQ(listener->masks.size(), 1u);
    ASSERT_TRUE(settings->setSupportUserId(777));
    settings->setAutoDownloadLimitSize(52428800);

    // The first store and archiver are still alive here, so the new pair can find the changes only
    // if they were written when made and not on destruction.
    auto restartedStore = defaults();
    auto restarted = archiver(*restartedStore);
    EXPECT_TRUE(restarted->checkMaskedSetting(bit::kAutoVideoGroup | bit::kBlockedUsersLoaded));
    // Sound effects are on in a fresh archive, so the single toggle above switched them off.
    EXPECT_FALSE(restarted->checkMaskedSetting(bit::kSoundEffects));
    EXPECT_EQ(restarted->supportUserId(), 777u);
    EXPECT_EQ(restarted->autoDownloadLimitSize(), 52428800);
}

TEST_F(ArchiveTest, AGroupChoiceLeavesOnlyTheChosenBit) {
    auto store = defaults();
    auto settings = archiver(*store);
    settings->addOrRemoveSetting(bit::kCommandEnterSends, bit::kSendKeyGroup);
    EXPECT_TRUE(settings->checkMaskedSetting(bit::kCommandEnterSends));
    EXPECT_FALSE(settings->checkMaskedSetting(bit::kEnterSends));
    // A plain toggle would switch the bit off on the second call. Within a group the chosen bit
    // stays on, so choosing the same entry twice does not leave the group without a choice.
    settings->addOrRemoveSetting(bit::kCommandEnterSends, bit::kSendKeyGroup);
    EXPECT_TRUE(settings->checkMaskedSetting(bit::kCommandEnterSends));
    EXPECT_FALSE(settings->checkMaskedSetting(bit::kEnterSends));
}

TEST_F(ArchiveTest, RefusedValuesChangeNothing) {
    auto store = defaults();
    auto settings = archiver(*store);
    // An unknown sound name is refused and the earlier one stays.
    EXPECT_FALSE(settings->setSoundNotification("NoSuchSound"));
    EXPECT_EQ(settings->soundNotification(), "DefaultSoundName");
    EXPECT_TRUE(settings->setSoundNotification("None"));
    EXPECT_EQ(settings->soundsList().front(), "None");
    // 0 is what an archive without a support user reads as, so it cannot be stored as an id.
    EXPECT_FALSE(settings->setSupportUserId(0));
    EXPECT_EQ(settings->supportUserId(), 0u);

    std::string before = settings->documentsFolder();
    // A folder cannot be made below a plain file, which gives a path that has to be refused. The
    // temporary stream closes at the end of the statement, so the file is there for the next line.
    std::ofstream(temp / "plain-file") << "x";
    EXPECT_FALSE(settings->setDocumentsFolder(temp / "plain-file" / "docs"));
    EXPECT_EQ(settings->documentsFolder(), before);
    // Neither "new" nor "docs" exists yet, and that alone must not be a reason to refuse the
    // folder.
    EXPECT_TRUE(settings->setDocumentsFolder(temp / "new" / "docs"));
    EXPECT_EQ(settings->documentsFolder(), (temp / "new" / "docs").string());
}

TEST_F(ArchiveTest, DropReturnsToTheDefaultsButKeepsTheSupportUser) {
    auto store = defaults();
    auto settings = archiver(*store);
    settings->addOrRemoveSetting(bit::kAutoVideoGroup);
    ASSERT_TRUE(settings->setSupportUserId(99));
    settings->drop();
    EXPECT_EQ(settings->mask(), 8856);
    EXPECT_EQ(settings->supportUserId(), 99u);
    // Reads the file through fresh objects to show that the reset was stored too. The temporary
    // defaults live until the end of the whole expression, long enough for mask().
    EXPECT_EQ(archiver(*defaults())->mask(), 8856);
}

// A missing number reads as 0 and not as its default, while a missing sound still gives the
// default name. Only data that cannot be read as an archive brings back the full set of defaults.
TEST_F(ArchiveTest, AnArchiveWithoutSomeKeysReadsZeroesAndTheDefaultSound) {
    auto store = defaults();
    std::string partial = R"({"settings_mask": 2})";
    store->setData(SettingsArchiver::kArchiveKey, std::vector<uint8_t>(partial.begin(), partial.end()));
    auto settings = archiver(*store);
    EXPECT_EQ(settings->mask(), 2);
    EXPECT_EQ(settings->autoDownloadLimitSize(), 0);
    EXPECT_EQ(settings->soundNotification(), "DefaultSoundName");

    std::string garbage = "not an archive";
    store->setData(SettingsArchiver::kArchiveKey, std::vector<uint8_t>(garbage.begin(), garbage.end()));
    // A new archiver is made because the check is about what loading does with the replaced data.
    EXPECT_EQ(archiver(*store)->mask(), 8856);
}

// A hand-edited or damaged file: values of the wrong type keep the defaults,
// the file itself stays as it was until a setting is changed.
TEST_F(ArchiveTest, AnArchiveWithWronglyTypedValuesKeepsTheDefaults) {
    auto store = defaults();
    // Each value is wrong in its own way: a number as text, a number far beyond any 64-bit
    // integer, a number for a path and an array for a name. Text must not be converted either, or
    // the mask would be 8.
    std::string typed = R"({"settings_mask": "8", "auto_download_limit_size": 1.5e40, "documents_folder": 7,
                            "default_sound_notification": ["x"]})";
    store->setData(SettingsArchiver::kArchiveKey, std::vector<uint8_t>(typed.begin(), typed.end()));
    auto settings = archiver(*store);
    EXPECT_EQ(settings->mask(), 8856);
    EXPECT_EQ(settings->autoDownloadLimitSize(), 10485760);
    EXPECT_EQ(settings->documentsFolder(), plat::folders::downloads().string());
    EXPECT_EQ(settings->soundNotification(), "DefaultSoundName");
    // Loading must not write the defaults back, so the stored bytes are compared with the ones put
    // in.
    const auto kept = store->data(SettingsArchiver::kArchiveKey);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), typed);

    // A whole value of the wrong type is no archive at all.
    store->set(SettingsArchiver::kArchiveKey, plat::Value::array({1, 2}));
    EXPECT_EQ(archiver(*store)->mask(), 8856);
}

// The flag and the file go together: the first toggle creates the desktop entry, along with the
// autostart folder the test never made, and the second removes it.
TEST_F(ArchiveTest, TheAutostartEntryFollowsTheFlag) {
    auto store = defaults();
    auto settings = archiver(*store);
    auto entry = temp / "autostart" / "lumoro-phone.desktop";
    EXPECT_FALSE(settings->isLaunchAtStartup());

    settings->toggleLaunchAtStartup();
    ASSERT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(settings->isLaunchAtStartup());
    std::ifstream in(entry);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    // Without the quotes the space in the path would split it into a program and an argument.
    EXPECT_NE(text.find("Exec=\"/opt/lumoro phone/bin/lumoro-phone\"\n"), std::string::npos);

    settings->toggleLaunchAtStartup();
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(settings->isLaunchAtStartup());
}

TEST_F(ArchiveTest, TheLaunchQuestionIsAskedOnce) {
    auto store = defaults();
    auto settings = archiver(*store);
    int asked = 0;
    // Plays a user who agrees at once. The texts it receives are the keys of the strings, not
    // translated wording.
    auto sayYes = [&](const std::string& title, const std::string& text, std::function<void()> onYes) {
        ++asked;
        EXPECT_EQ(title, "App.startupAtLaunch");
        EXPECT_EQ(text, "App.startupAtLaunchDesc");
        onYes();
    };
    settings->notifyOfLaunch(sayYes);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(settings->isLaunchAtStartup());
    EXPECT_TRUE(store->boolean(SettingsArchiver::kLaunchNotifiedKey));
    // Switches the item off again, so that the silence of the second call can come only from the
    // stored flag and not from the item being on already.
    settings->toggleLaunchAtStartup();
    settings->notifyOfLaunch(sayYes);
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace storetest
