// The key-value store: records across processes, the sealed key
// collections, and what happens when their key is gone.
#include "ChatStoreFixture.h"
#include "platform/core/Log.h"

namespace chatstoretest {
namespace {

// Runs the key-value store through read and write transactions and checks what reaches the disk
// with the sqlite3 command line, which bypasses the store. Records are written once, then read
// back in this process, in a second process, under a changed key or with a different secret store.
// The sealed collections depend on a key held in the secret store, so one database file reads
// differently under different secrets.
constexpr const char* kParams = KeyValueStore::kEncryptedParamsCollection;

class KeyValueStoreTest : public ChatStoreTest {
protected:
    // A missing record and a sealed one that does not open both give nullopt, so a test that must
    // tell them apart also looks at the log.
    std::optional<plat::Value> read(KeyValueStore& yap, const std::string& key, const std::string& collection) {
        std::optional<plat::Value> value;
        yap.readWithBlock([&](KeyValueTransaction& t) { value = t.objectForKey(key, collection); });
        return value;
    }
    std::string rawValues() {
        // Hex keeps binary values printable, and the order by key lets two dumps be compared as
        // strings.
        auto dump = testsupport::runCommand("sqlite3 '" + (accountFolder() / "yap_store.db").string() +
                                            "' 'select collection, key, hex(value) from records order by key'");
        return dump.output;
    }
    const plat::Value keyState = {{"state", 2}, {"access_hash", 123456789}, {"key", plat::Value::binary({1, 2, 3})}};
};

TEST_F(KeyValueStoreTest, ARecordWrittenHereReadsBackInAnotherProcess) {
    auto yap = store->yapStore();
    ASSERT_NE(yap, nullptr);
    yap->readWriteWithBlock([&](KeyValueTransaction& t) { t.setObject(keyState, "9", kParams); });
    // The store stays open here while the probe runs. Its stderr is dropped because its output is
    // compared as a whole.
    auto probe = testsupport::runCommand(std::string(CHAT_STORE_PROBE) + " '" + dir.path().string() + "' " + kAccount +
                                         " read-record 2>/dev/null");
    ASSERT_EQ(probe.status, 0);
    EXPECT_EQ(probe.output, plat::writeJson(keyState) + "\n");
}

TEST_F(KeyValueStoreTest, TheKeyCollectionsAreSealedAndOtherCollectionsArePlain) {
    auto yap = store->yapStore();
    const plat::Value fileKey = {{"key", "00112233445566778899aabbccddeeff"}, {"iv", "ffeeddccbbaa99887766554433221100"}};
    yap->readWriteWithBlock([&](KeyValueTransaction& t) {
        t.setObject(fileKey, "18446744073709551615", KeyValueStore::kEncryptedImageCollection);
        t.setObject("visible", "a", "plain");
        t.setObject("gone", "b", "plain");
        // Setting null removes the record, which is why "a" is the one key listed for this
        // collection below.
        t.setObject(nullptr, "b", "plain");
    });
    auto raw = rawValues();
    // The dump is hex, so this finds the key if it was kept as raw bytes 00 11 22. The next check
    // finds it kept as text, where "0011" becomes 30 30 31 31.
    EXPECT_EQ(raw.find("00112233445566778899"), std::string::npos);
    EXPECT_EQ(raw.find("3030313132323333"), std::string::npos);  // the hex of the text, in any form
    EXPECT_NE(raw.find("76697369626C65"), std::string::npos);    // "visible" stays plain
    EXPECT_EQ(read(*yap, "18446744073709551615", KeyValueStore::kEncryptedImageCollection), fileKey);

    // A sealed record moved to another key does not open there.
    auto moved = testsupport::runCommand("sqlite3 '" + (accountFolder() / "yap_store.db").string() +
                                         "' \"update records set key = '1' where collection = '" +
                                         KeyValueStore::kEncryptedImageCollection + "'\"");
    ASSERT_EQ(moved.status, 0);
    plat::log::Capture log;
    EXPECT_EQ(read(*yap, "1", KeyValueStore::kEncryptedImageCollection), std::nullopt);
    EXPECT_TRUE(log.contains("does not read"));

    yap->readWithBlock([&](KeyValueTransaction& t) {
        // A write inside a read transaction is dropped, so "c" does not appear among the keys.
        t.setObject("refused", "c", "plain");
        EXPECT_EQ(t.allKeysInCollection("plain"), (std::vector<std::string>{"a"}));
    });
    yap->readWriteWithBlock([&](KeyValueTransaction& t) { t.removeAllObjectsInCollection("plain"); });
    EXPECT_EQ(read(*yap, "a", "plain"), std::nullopt);
}

TEST_F(KeyValueStoreTest, WithoutItsKeyTheSealedRecordsStayUnreadAndUntouched) {
    store->yapStore()->readWriteWithBlock([&](KeyValueTransaction& t) { t.setObject(keyState, "9", kParams); });
    const auto before = rawValues();
    store.reset();

    auto settings = settingsUnder(dir.path(), defaults, [] { return std::string(kAccount); }, nullptr);
    auto otherSecrets = SecretStore::openFile(dir / "other.dat", dir / "other.key");
    settings.secrets = [otherSecrets] { return otherSecrets; };
    store = std::make_unique<Storage>(settings);
    // Capturing starts before the store is opened, so a message logged at opening counts as well
    // as one logged by the read or the write.
    plat::log::Capture log;
    auto yap = store->yapStore();
    EXPECT_EQ(read(*yap, "9", kParams), std::nullopt);
    // The write is refused as well: a record stored plainly or under a new key would add a row and
    // change the dump.
    yap->readWriteWithBlock([&](KeyValueTransaction& t) { t.setObject(keyState, "10", kParams); });
    EXPECT_TRUE(log.contains("missing from the secret store"));
    EXPECT_EQ(rawValues(), before);
}

}  // namespace
}  // namespace chatstoretest
