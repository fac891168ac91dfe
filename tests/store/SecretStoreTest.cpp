// Both secret-store backends, for real.

#include <chrono>
#include <fstream>

#include "StoreFixture.h"
#include "platform/core/Log.h"
#include "platform/core/WriteQueue.h"
#include "testsupport/WriteQueueGate.h"

namespace storetest {
namespace {

namespace fs = std::filesystem;

using lumoro::SecretStore;

// Two instances opened on the same file and key check each other's work: the second must see what
// the first stored, and the first must stop finding what the second removed. That last step fails
// if an instance goes on answering from what it held earlier. Storing under the same pair twice
// replaces the value, so svc/1 ends as gamma, not alpha.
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

// Changes inside a batch are seen by finds at once but reach the file only
// when the outermost batch ends, in one write; until then the file (as
// another instance reads it) keeps what was stored before, whole. A secret
// stored again unchanged writes nothing.
TEST(FileSecrets, ABatchWritesItsChangesOnceAtItsEndAndLeavesTheFileWholeUntilThen) {
    testsupport::TempDir dir;
    const fs::path data = dir / "data/secrets.dat";
    auto secrets = SecretStore::openFile(data, dir / "config/secrets.key");
    auto reader = SecretStore::openFile(data, dir / "config/secrets.key");
    ASSERT_TRUE(secrets->store("svc", "1", "alpha"));
    // The file's time is set back an hour and used as a marker. Without that, a rewrite soon after
    // the first store could leave the same timestamp on a coarse file clock and go unnoticed.
    const auto before = fs::last_write_time(data) - std::chrono::hours(1);
    fs::last_write_time(data, before);
    EXPECT_TRUE(secrets->store("svc", "1", "alpha"));
    EXPECT_EQ(fs::last_write_time(data), before) << "an unchanged secret is not written again";
    {
        SecretStore::Batch outer(*secrets);
        EXPECT_TRUE(secrets->store("svc", "1", "beta"));
        {
            // The end of this inner batch must not write, as the outer one is still open. Its
            // three changes to sip/1 are store s-1, remove, store s-2, so only s-2 may remain.
            SecretStore::Batch inner(*secrets);
            EXPECT_TRUE(secrets->store("token", "1", "t-1"));
            EXPECT_TRUE(secrets->store("sip", "1", "s-1"));
            EXPECT_TRUE(secrets->remove("sip", "1"));
            EXPECT_TRUE(secrets->store("sip", "1", "s-2"));
        }
        // These checks sit between the two batch ends on purpose: the writing instance answers
        // with the new values while the reader still gets alpha and no token.
        EXPECT_EQ(secrets->find("svc", "1"), "beta");
        EXPECT_EQ(secrets->find("sip", "1"), "s-2");
        EXPECT_EQ(reader->find("svc", "1"), "alpha");
        EXPECT_FALSE(reader->find("token", "1"));
        EXPECT_EQ(fs::last_write_time(data), before) << "nothing is written while a batch is open";
    }
    // The neighbouring .tmp name must be gone once the batch has ended, so a completed write
    // leaves nothing behind beside the data file.
    EXPECT_FALSE(fs::exists(data.string() + ".tmp"));
    EXPECT_EQ(reader->find("svc", "1"), "beta");
    EXPECT_EQ(reader->find("token", "1"), "t-1");
    EXPECT_EQ(reader->find("sip", "1"), "s-2");

    // The marker is set again because the batch above changed the file's time. Storing an equal
    // value and removing an absent secret both succeed, yet neither counts as a change.
    const auto written = fs::last_write_time(data) - std::chrono::hours(1);
    fs::last_write_time(data, written);
    {
        SecretStore::Batch unchanged(*secrets);
        EXPECT_TRUE(secrets->store("svc", "1", "beta"));
        EXPECT_TRUE(secrets->remove("other", "1"));
    }
    EXPECT_EQ(fs::last_write_time(data), written) << "a batch without a change writes nothing";
}

// A batch written behind answers its secrets at once, from memory, while
// the file (as another instance reads it) still holds what was stored
// before, whole; flush() waits for the write. A secret stored outside a
// batch meanwhile writes everything held at once, and the queued write,
// older, does not undo it.
TEST(FileSecrets, ABatchWrittenBehindAnswersAtOnceAndReachesTheFileOnFlush) {
    testsupport::TempDir dir;
    const fs::path data = dir / "data/secrets.dat";
    auto secrets = SecretStore::openFile(data, dir / "config/secrets.key");
    ASSERT_TRUE(secrets->store("svc", "1", "alpha"));
    {
        // The gate lives for this whole block and keeps the queued write from running, so the
        // reader below sees the old file every time instead of racing the write.
        testsupport::WriteQueueGate gate;
        {
            SecretStore::Batch together(*secrets, SecretStore::Batch::Write::Behind);
            EXPECT_TRUE(secrets->store("svc", "1", "beta"));
            EXPECT_TRUE(secrets->store("token", "1", "t-1"));
        }
        EXPECT_EQ(secrets->find("svc", "1"), "beta");
        EXPECT_EQ(secrets->find("token", "1"), "t-1");
        auto reader = SecretStore::openFile(data, dir / "config/secrets.key");
        EXPECT_EQ(reader->find("svc", "1"), "alpha") << "the file is written behind";
        EXPECT_FALSE(reader->find("token", "1"));
    }
    // This comes after the gate's block has closed, because flush() waits for the very write that
    // the gate holds back.
    EXPECT_TRUE(secrets->flush());
    auto reader = SecretStore::openFile(data, dir / "config/secrets.key");
    EXPECT_EQ(reader->find("svc", "1"), "beta");
    EXPECT_EQ(reader->find("token", "1"), "t-1");

    {
        testsupport::WriteQueueGate gate;
        {
            SecretStore::Batch together(*secrets, SecretStore::Batch::Write::Behind);
            EXPECT_TRUE(secrets->store("token", "1", "t-2"));
        }
        // With t-2 still held behind the gate, this store is outside any batch and so writes at
        // once. The file must then carry both t-2 and s-1 before the gate opens.
        EXPECT_TRUE(secrets->store("sip", "1", "s-1"));
        auto now = SecretStore::openFile(data, dir / "config/secrets.key");
        EXPECT_EQ(now->find("token", "1"), "t-2") << "a write now carries what was held for later";
        EXPECT_EQ(now->find("sip", "1"), "s-1");
    }
    // The gate is open now, so the queued write gets its turn. It was queued before s-1 existed,
    // and writing its older state would lose that secret, which the checks below would show.
    EXPECT_TRUE(secrets->flush());
    auto last = SecretStore::openFile(data, dir / "config/secrets.key");
    EXPECT_EQ(last->find("token", "1"), "t-2");
    EXPECT_EQ(last->find("sip", "1"), "s-1") << "the older queued write did not replace the newer file";
    EXPECT_FALSE(fs::exists(data.string() + ".tmp"));
}

// A write behind that fails is logged, the secrets stay answered from
// memory, and flush() writes them once the file can be written again.
TEST(FileSecrets, AFailedWriteBehindIsLoggedKeptInMemoryAndWrittenByFlush) {
    testsupport::TempDir dir;
    const fs::path data = dir / "blocked/secrets.dat";
    auto secrets = SecretStore::openFile(data, dir / "config/secrets.key");
    // An ordinary file takes the name of the data file's parent folder, so the folder cannot be
    // created and the write must fail. This does not depend on permissions, so it also works when
    // the tests run as root.
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    {
        plat::log::Capture capture;
        {
            SecretStore::Batch together(*secrets, SecretStore::Batch::Write::Behind);
            EXPECT_TRUE(secrets->store("svc", "1", "alpha"));
        }
        // The write runs from the queue, so the queue is emptied before the log is read; otherwise
        // the messages might not be there yet.
        plat::WriteQueue::drain();
        EXPECT_TRUE(capture.contains("cannot write the secret file"));
        EXPECT_TRUE(capture.contains("secrets are held in memory only"));
        EXPECT_EQ(secrets->find("svc", "1"), "alpha");
        EXPECT_FALSE(secrets->flush());
    }
    // Removing the blocking file lets the folder be made. The next flush() must then succeed with
    // no new store, which shows that the failed secret was still waiting to be written.
    fs::remove(dir / "blocked");
    EXPECT_TRUE(secrets->flush());
    EXPECT_EQ(SecretStore::openFile(data, dir / "config/secrets.key")->find("svc", "1"), "alpha");
}

// Lists the entries in the file's own folder whose names start with the file's name plus
// ".broken-". Comparing rfind from position 0 with 0 makes it a prefix test, so
// secrets.dat.broken-1 counts but secrets.dat itself does not. The folder must exist, as
// directory_iterator throws otherwise.
std::vector<fs::path> setAsideBeside(const fs::path& file) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(file.filename().string() + ".broken-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

// A damaged secrets file or key is not read, is kept aside unchanged, and the
// next secret starts a new file that later starts read.
TEST(FileSecrets, AnUnreadableFileIsKeptAsideAndANewOneStarted) {
    enum class Damage { KeyRemoved, KeyWrongSize, Tampered, NotASecretFile, Empty };
    // keyAside is true only for the key of the wrong size. A removed key leaves nothing to set
    // aside, and in the other cases the key itself is undamaged.
    const struct {
        Damage damage;
        const char* logged;
        bool keyAside;
    } cases[] = {
        {Damage::KeyRemoved, "its key is missing or damaged", false},
        {Damage::KeyWrongSize, "its key is missing or damaged", true},
        {Damage::Tampered, "it does not open with its key", false},
        {Damage::NotASecretFile, "not a secret file", false},
        {Damage::Empty, "not a secret file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        testsupport::TempDir dir;
        const fs::path data = dir / "data/secrets.dat";
        const fs::path key = dir / "config/secrets.key";
        // The store is a temporary that is gone at the end of this statement, so no instance is
        // open while the files are damaged below.
        ASSERT_TRUE(SecretStore::openFile(data, key)->store("svc", "1", "alpha"));
        switch (c.damage) {
            case Damage::KeyRemoved: fs::remove(key); break;
            case Damage::KeyWrongSize: std::ofstream(key, std::ios::trunc) << "short"; break;
            case Damage::Tampered: {
                // Opening for both reading and writing keeps the existing content, so one byte is
                // overwritten in place and the rest stays as it was.
                std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
                file.seekp(20);
                file.put('\x5a');
                break;
            }
            case Damage::NotASecretFile: std::ofstream(data, std::ios::trunc) << "garbage"; break;
            case Damage::Empty: std::ofstream(data, std::ios::trunc); break;
        }
        // The copy is taken after the damage, since the file set aside must match the damaged
        // bytes, not the original ones.
        fs::copy_file(data, dir / "kept.dat");

        plat::log::Capture log;
        auto damaged = SecretStore::openFile(data, key);
        EXPECT_FALSE(damaged->find("svc", "1"));
        EXPECT_TRUE(log.contains(c.logged)) << log.joined();
        EXPECT_TRUE(log.contains("a new one is started")) << log.joined();
        const auto aside = setAsideBeside(data);
        // An assertion that stops the test here, because the next check indexes the first element.
        // cmp exits with 0 only when both files are identical.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(testsupport::runCommand("cmp '" + aside[0].string() + "' '" + (dir / "kept.dat").string() + "'")
                      .status,
                  0);

        EXPECT_TRUE(damaged->store("svc", "2", "beta"));
        // The key is checked only after a secret has been stored, while the data file had to be
        // aside before that.
        EXPECT_EQ(setAsideBeside(key).size(), c.keyAside ? 1u : 0u);
        auto reopened = SecretStore::openFile(data, key);
        EXPECT_EQ(reopened->find("svc", "2"), "beta");
        EXPECT_FALSE(reopened->find("svc", "1"));
        // Masking with perms::all leaves only the nine access bits, which must be exactly 0600; a
        // new file with 0644 would fail.
        EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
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
    // The runtime folder is limited to its owner, as the XDG base directory rules require mode
    // 0700 for it.
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    std::string probe = "'" STORE_SECRET_PROBE "'";
    // The daemon reads its unlock password from standard input. Its own exit status is ignored;
    // the wait step decides whether the service is usable and turns a failure into exit code 3.
    // Saving and reading are joined by &&, so a failed save also fails the script.
    std::string script = "printf keyring-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; " +
                         probe + " wait-secret-service || exit 3; " + probe + " save s3cr3t && " + probe + " read";
    // HOME and the XDG folders all point into the temporary home, which keeps the user's own
    // keyring and settings out of the test. The timeout ends a hung session after 60 seconds with
    // status 124, which counts as a failure and not as a skip.
    std::string command = "{ cd '" + home.path().string() + "' && env HOME='" + home.path().string() +
                          "' XDG_DATA_HOME='" + folders.data().string() + "' XDG_CONFIG_HOME='" +
                          folders.config().string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() +
                          "' timeout 60 dbus-run-session -- sh -c \"" + script + "\"; } 2>/dev/null";
    auto result = testsupport::runCommand(command);
    if (result.status == 3) GTEST_SKIP() << "the keyring daemon did not come up on the private bus";
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("backend=secret-service id=1\n"), std::string::npos) << result.output;
    // The newlines on both sides require the password to stand alone on a line of its own, not
    // merely appear inside other output.
    EXPECT_NE(result.output.find("\ns3cr3t\n"), std::string::npos) << result.output;

    // With the desktop keeping the secret, no secret file is written at all
    // and the password is in no file of the home folder, the keyring's included.
    EXPECT_FALSE(std::filesystem::exists(folders.secretsFile()));
    EXPECT_TRUE(std::filesystem::exists(folders.database()));
    // The -a option makes grep search binary files as text, so the database and keyring are
    // covered too. Status 1 means no match; 0 would be a match and 2 an error, so a search that
    // failed does not pass either.
    auto grep = testsupport::runCommand("grep -a -r -l s3cr3t '" + home.path().string() + "'");
    EXPECT_EQ(grep.status, 1) << grep.output;
}

}  // namespace
}  // namespace storetest
