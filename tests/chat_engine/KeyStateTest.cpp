// Secret chats' key states over a real key-value store file and a file
// secret store: one record per chat, the recomputed key, the stored form,
// what the key-value file holds, a second process reading them back, and
// the cache from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "CryptoVectors.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/store/KeyStateRecords.h"
#include "platform/core/MainQueue.h"
#include "store/SecretStore.h"

namespace chattest {
namespace {

using namespace lumoro;

// Used both to open the store here and on the probe's command line, since the second process must
// open the file under the same account.
constexpr const char* kStoreAccount = "1001";

// The real records, counting the reads that reach them.
class CountingRecords : public KeyStateStore {
public:
    explicit CountingRecords(std::shared_ptr<KeyStateStore> inner) : inner_(std::move(inner)) {}
    std::optional<plat::Value> read(const std::string& key) override {
        // Counted before the call is passed on, so a read that finds nothing counts too. The
        // counter is atomic because the thread test looks records up from eight threads.
        ++reads;
        return inner_->read(key);
    }
    void write(const std::string& key, const plat::Value& object) override { inner_->write(key, object); }
    std::atomic<int> reads{0};

private:
    std::shared_ptr<KeyStateStore> inner_;
};

class KeyStateTest : public ::testing::Test {
protected:
    // The sealing store must exist before the key-value store is opened, because the callback
    // hands out the member's current value. EncryptedParams keeps its cache and stores for the
    // whole process, so the cache is emptied before the new stores go in; otherwise a record from
    // an earlier test could answer a lookup.
    void SetUp() override {
        sealing = SecretStore::openFile(dir / "store-secrets.dat", dir / "store-secrets.key");
        yap = KeyValueStore::open(dir / "yap_store.db", [this] { return sealing; }, kStoreAccount);
        ASSERT_NE(yap, nullptr);
        chatKeys = SecretStore::openFile(dir / "chat-keys.dat", dir / "chat-keys.key");
        records = std::make_shared<CountingRecords>(std::make_shared<KeyStateRecords>(yap));
        EncryptedParams::dropCache();
        EncryptedParams::install(records, chatKeys);
    }
    void TearDown() override {
        EncryptedParams::install(nullptr, nullptr);
        EncryptedParams::dropCache();
    }
    // Reads through a fresh reader over the same store, which bypasses both the EncryptedParams
    // cache and the read counter. Records are filed under the chat id in decimal.
    std::optional<plat::Value> stored(int32_t chatId) { return KeyStateRecords(yap).read(std::to_string(chatId)); }
    // A file that doesn't exist gives an empty string, which the caller relies on for side files
    // that may be absent.
    std::string fileBytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Declared first so that it is destroyed last, after the stores whose files lie in it.
    testsupport::TempDir dir;
    std::shared_ptr<SecretStore> sealing, chatKeys;
    std::shared_ptr<KeyValueStore> yap;
    std::shared_ptr<CountingRecords> records;
};

TEST_F(KeyStateTest, OneRecordPerChatFromOneRead) {
    auto first = EncryptedParams::findAndCreate(41);
    auto second = EncryptedParams::findAndCreate(41);
    // Both callers hold the same object, so a state set through one is seen through the other. The
    // single read shows that a chat with nothing stored is cached as well.
    EXPECT_EQ(first, second);
    EXPECT_EQ(records->reads.load(), 1);
    EXPECT_EQ(first->n_id(), 41) << "a chat with nothing stored keeps the asked id";
    EXPECT_EQ(first->state(), EncryptedParams::kWaiting);
}

TEST_F(KeyStateTest, ABareRecordStoresFourValuesUnderItsOwnId) {
    auto bare = EncryptedParams::findAndCreate(42);
    const plat::Value object = bare->yapObject();
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    // Sorted so that the comparison doesn't depend on the order in which the object lists its
    // members. A bare record leaves out the key and the inputs for computing it.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"access_hash", "chat_id", "key_fingerprints", "state"}));
    bare->save();
    ASSERT_TRUE(stored(42));
    EXPECT_EQ((*stored(42))["chat_id"], 42);
    EXPECT_FALSE(stored(0)) << "nothing under 0";
}

TEST_F(KeyStateTest, AShortKeyIsComputedAgainAsThePowerOfItsInputs) {
    Bytes prime = Crypto::randomBytes(256);
    // The modulus need not be a real prime for this check. The top bit makes it a full 2048 bits,
    // so the 1600-bit g_a is always smaller, and the low bit makes it odd.
    prime[0] |= 0x80;
    prime[255] |= 1;
    const Bytes g_a = Crypto::randomBytes(200), a = Crypto::randomBytes(256);
    // At 255 bytes this key is one short of whole, so loading replaces it with g_a to the power a,
    // modulo the prime. Chat 44 has the same inputs but 256 bytes, and recomputing it would
    // visibly change the key.
    EncryptedParams(43, Crypto::randomBytes(255), 7, a, g_a, prime, EncryptedParams::kEstablished, 9).save();
    EncryptedParams(44, Bytes(256, 5), 7, a, g_a, prime, EncryptedParams::kEstablished, 9).save();
    EncryptedParams::dropCache();

    EXPECT_EQ(hexOf(EncryptedParams::findAndCreate(43)->encrypt_key()), pythonLine({"pow", hexOf(g_a), hexOf(a), hexOf(prime)}));
    EXPECT_EQ(EncryptedParams::findAndCreate(44)->encrypt_key(), Bytes(256, 5)) << "a whole key is kept";
    EncryptedParams(45, Bytes(255, 1), 0, {}, {}, {}, EncryptedParams::kWaiting, 0).save();
    EncryptedParams::dropCache();
    EXPECT_EQ(EncryptedParams::findAndCreate(45)->encrypt_key(), Bytes(255, 1)) << "no inputs, no power";
}

TEST_F(KeyStateTest, StoredValuesOfTheWrongKindsAreNoRecord) {
    // The state has the right kind here, but the text values beside it spoil the record as a
    // whole: the lookup answers as for a chat with nothing stored. Chat 47 holds an array where an
    // object is expected.
    KeyStateRecords(yap).write("46", plat::Value{{"chat_id", "46"}, {"state", 1}, {"g_a", "text"}});
    KeyStateRecords(yap).write("47", plat::Value::array({1, 2}));
    for (int32_t chat : {46, 47}) {
        auto record = EncryptedParams::findAndCreate(chat);
        EXPECT_EQ(record->state(), EncryptedParams::kWaiting);
        EXPECT_TRUE(record->g_a().empty());
        EXPECT_EQ(record->n_id(), chat);
    }
}

TEST_F(KeyStateTest, KeyAndExponentStayOutOfTheFileAndReturnInASecondProcess) {
    const Bytes key = Crypto::randomBytes(256), a = Crypto::randomBytes(256);
    EncryptedParams record(48, key, 11, a, Crypto::randomBytes(256), Crypto::randomBytes(256),
                           EncryptedParams::kEstablished, 12);
    record.save();
    std::string file;
    // SQLite may keep recent writes in the -wal file, so searching the main file alone could miss
    // a secret that had been written in the clear.
    for (const char* suffix : {"", "-wal", "-shm"}) file += fileBytes(dir.path() / (std::string("yap_store.db") + suffix));
    ASSERT_FALSE(file.empty());
    // The first 16 bytes are enough to recognise a random secret and are found even if the rest
    // lies elsewhere in the file. Both the raw bytes and their hex form are searched for.
    for (const Bytes* secret : {&key, &a}) {
        EXPECT_EQ(file.find(std::string(secret->begin(), secret->begin() + 16)), std::string::npos);
        EXPECT_EQ(file.find(hexOf(ByteView(*secret).subspan(0, 16))), std::string::npos);
    }
    yap.reset();
    std::string command = std::string("'") + KEY_STATE_PROBE + "'";
    for (const char* file : {"yap_store.db", "store-secrets.dat", "store-secrets.key", "chat-keys.dat", "chat-keys.key"})
        command += " '" + (dir / file).string() + "'";
    // The probe gets nothing but the five files, the account and the chat id, so the key and
    // exponent it prints must come from disk and not from this process's cache.
    auto result = testsupport::runCommand(command + " " + kStoreAccount + " 48 2>/dev/null");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, hexOf(key) + "\n" + hexOf(a) + "\n1\n");
}

TEST_F(KeyStateTest, TheCacheHoldsFromManyThreadsAndTheHandlerRunsOnTheMainQueue) {
    std::vector<std::thread> threads;
    std::atomic<int> distinct{0};
    std::vector<std::shared_ptr<EncryptedParams>> seen(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // The rounds cycle through chats 50 to 54, so all threads race for the first
                // lookup of each. Thread t also saves in rounds t, t + 10 and so on, which mixes
                // writes into the lookups.
                auto record = EncryptedParams::findAndCreate(50 + round % 5);
                record->setAccessHash(round);
                if (round % 10 == t) record->save();
                // Rounds divisible by 5 are those of chat 50, so every slot must end up with the
                // same object. Each thread writes only its own slot, and the slots are read after
                // the joins.
                if (round % 5 == 0) seen[t] = record;
            }
        });
    for (auto& thread : threads) thread.join();
    for (const auto& record : seen) distinct += record != seen[0];
    EXPECT_EQ(distinct.load(), 0);
    // One read for each of the five chats: threads that miss at the same moment must not each go
    // to the store.
    EXPECT_EQ(records->reads.load(), 5);

    std::vector<int32_t> heard;
    bool onMain = true;
    auto record = EncryptedParams::findAndCreate(50);
    record->setStateHandler([&](int32_t state) {
        heard.push_back(state);
        onMain = onMain && plat::isMainThread();
    });
    record->setState(1);
    // Setting the same state again is announced again, so a handler must cope with repeats. The
    // handler runs later and refers to locals of this test, which is why both calls are awaited
    // before it ends.
    record->setState(1);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace chattest
