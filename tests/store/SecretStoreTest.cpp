// Both secret-store backends, for real.

#include <fstream>

#include "StoreFixture.h"
#include "platform/core/Log.h"

namespace storetest {
namespace {

using lumoro::SecretStore;

TEST(FileSecrets, StoreFindRemoveAcrossInstances) {
    testsupport::TempDir dir;
    auto first = SecretStore::openFile(dir / "data/secrets.dat", dir / "config/secrets.key");
    EXPECT_EQ(first->backendName(), "file");
    EXPECT_FALSE(first->find("svc", "1"));
    EXPECT_TRUE(first->store("svc", "1", "alpha"));
    EXPECT_TRUE(first->store("svc", "2", "beta"));
    EXPECT_TRUE(first->store("svc", "1", "gamma"));

    auto second = SecretStore::openFile(dir / "data/secrets.dat", dir / "config/secrets.key");
    EXPECT_EQ(second->find("svc", "1"), "gamma");
    EXPECT_EQ(second->find("svc", "2"), "beta");
    EXPECT_FALSE(second->find("other", "1"));
    EXPECT_TRUE(second->remove("svc", "1"));
    EXPECT_TRUE(second->remove("svc", "1"));  // nothing left to remove is fine
    EXPECT_FALSE(first->find("svc", "1"));
}

TEST(FileSecrets, AFileThatDoesNotOpenIsNeitherReadNorOverwritten) {
    testsupport::TempDir dir;
    auto original = SecretStore::openFile(dir / "secrets.dat", dir / "secrets.key");
    ASSERT_TRUE(original->store("svc", "1", "alpha"));
    std::filesystem::remove(dir / "secrets.key");
    std::filesystem::copy_file(dir / "secrets.dat", dir / "kept.dat");

    plat::log::Capture log;
    auto withoutKey = SecretStore::openFile(dir / "secrets.dat", dir / "secrets.key");
    EXPECT_FALSE(withoutKey->find("svc", "1"));
    EXPECT_FALSE(withoutKey->store("svc", "2", "beta"));
    EXPECT_TRUE(log.contains("cannot be read; it is left as it is"));
    auto same = testsupport::runCommand("cmp '" + (dir / "secrets.dat").string() + "' '" +
                                        (dir / "kept.dat").string() + "'");
    EXPECT_EQ(same.status, 0);

    // A tampered file fails its authentication instead of yielding garbage.
    testsupport::TempDir other;
    auto fresh = SecretStore::openFile(other / "secrets.dat", other / "secrets.key");
    ASSERT_TRUE(fresh->store("svc", "1", "alpha"));
    {
        std::fstream file(other / "secrets.dat", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(20);
        file.put('\x5a');
    }
    EXPECT_FALSE(fresh->find("svc", "1"));
    EXPECT_TRUE(log.contains("does not open with its key"));
}

bool haveCommand(const std::string& name) {
    return testsupport::runCommand("command -v " + name + " >/dev/null 2>&1").status == 0;
}

// Runs two probe processes, one saving and one reading, inside a private
// session bus with an unlocked keyring daemon.
TEST(SecretServiceSecrets, APasswordSavedByOneProcessIsReadByAnother) {
    if (!haveCommand("dbus-run-session") || !haveCommand("gnome-keyring-daemon")) {
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    }
    testsupport::TempDir home;
    StoreFolders folders{home.path()};
    std::filesystem::create_directories(home / "run");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    std::string probe = "'" STORE_SECRET_PROBE "'";
    std::string script = "printf keyring-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; " +
                         probe + " wait-secret-service || exit 3; " + probe + " save s3cr3t && " + probe + " read";
    std::string command = "{ cd '" + home.path().string() + "' && env HOME='" + home.path().string() +
                          "' XDG_DATA_HOME='" + folders.data().string() + "' XDG_CONFIG_HOME='" +
                          folders.config().string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() +
                          "' timeout 60 dbus-run-session -- sh -c \"" + script + "\"; } 2>/dev/null";
    auto result = testsupport::runCommand(command);
    if (result.status == 3) GTEST_SKIP() << "the keyring daemon did not come up on the private bus";
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("backend=secret-service id=1\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\ns3cr3t\n"), std::string::npos) << result.output;

    // With the desktop keeping the secret, no secret file is written at all
    // and the password is in no file of the home folder, the keyring's included.
    EXPECT_FALSE(std::filesystem::exists(folders.secretsFile()));
    EXPECT_TRUE(std::filesystem::exists(folders.database()));
    auto grep = testsupport::runCommand("grep -a -r -l s3cr3t '" + home.path().string() + "'");
    EXPECT_EQ(grep.status, 1) << grep.output;
}

}  // namespace
}  // namespace storetest
