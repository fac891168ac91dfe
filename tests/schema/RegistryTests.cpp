// The registry against the constructor table, and the codec's own rules.

#include <atomic>
#include <fstream>
#include <thread>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "SchemaTestHelpers.h"
#include "platform/core/Log.h"

using namespace lumoro;
using schematest::store;
using schematest::unhex;

namespace {

// Keeps the first tab-separated cell of a row as the name and the second as the id, keyed by id,
// so a repeated id would leave one row fewer and fail the size check in the test below. A row
// without a second cell makes stoul throw.
std::map<int32_t, std::string> tableRows() {
    std::ifstream file(std::string(LUMORO_SOURCE_DIR) + "/schema/constructors.tsv");
    std::map<int32_t, std::string> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        std::string name, id;
        std::getline(cells, name, '\t');
        std::getline(cells, id, '\t');
        // The id is parsed unsigned and then cast, because ids with the top bit set do not fit a
        // signed 32-bit parse: 997275b5 reads as 2574415285 and becomes the key -1720552011.
        rows[static_cast<int32_t>(std::stoul(id, nullptr, 16))] = name;
    }
    return rows;
}

}  // namespace

TEST(SchemaRegistry, HoldsExactlyTheTablePairsBothWays) {
    const auto rows = tableRows();
    ASSERT_EQ(rows.size(), 329u);
    const auto& classes = store().classes();
    const auto& constructors = store().constuctors();
    EXPECT_EQ(classes.size(), 329u);
    EXPECT_EQ(constructors.size(), 329u);
    std::set<std::string> names;
    // One direction is enough for the ids: 329 distinct keys that all occur among 329 rows leave
    // no row over. The reverse map, from type to id, is checked entry by entry.
    for (const auto& [id, entry] : classes) {
        ASSERT_TRUE(rows.count(id)) << entry.name;
        EXPECT_EQ(rows.at(id), entry.name);
        names.insert(entry.name);
        ASSERT_TRUE(constructors.count(entry.type)) << entry.name;
        EXPECT_EQ(constructors.at(entry.type), id) << entry.name;
        EXPECT_EQ(std::string(entry.create()->className()), entry.name);
    }
    // The set drops repeats, so a full count shows that no two ids share a name.
    EXPECT_EQ(names.size(), 329u);
    EXPECT_FALSE(classes.count(SerializedData::kVectorId));
    EXPECT_FALSE(classes.count(TLClassStore::kRequestPrefix));
    for (const auto& [id, name] : rows) EXPECT_EQ(name.rfind("TLAPI_", 0), std::string::npos) << name;
    for (int32_t local = 1; local <= 10; ++local) EXPECT_TRUE(classes.count(local)) << local;
}

TEST(SchemaRegistry, LooksUpTheExactClassWhenWritingAndReading) {
    auto forwarded = TL_localMessageForwarded::create(1, 2, 3, 4, TL_peerUser::create(5), true, false, 6, "x",
                                                      TL_messageMediaEmpty::create(), 1500000001, 9, 10, 2);
    auto bytes = store().serialize(forwarded);
    ASSERT_TRUE(bytes);
    // The class id comes first, low byte first, so id 7 shows as a 7 in byte 0.
    EXPECT_EQ((*bytes)[0], 7);
    auto local = TL_localMessage::create(0, 2, TL_peerUser::create(5), true, false, 6, "x",
                                         TL_messageMediaEmpty::create(), 1500000002, 9, 2);
    auto back = store().deserialize(*store().serialize(local));
    ASSERT_TRUE(back);
    // typeid compares the object's dynamic type exactly; a dynamic cast would also accept a class
    // derived from it.
    EXPECT_EQ(typeid(*back), typeid(TL_localMessage));
}

TEST(SchemaRegistry, AbsentOrUnregisteredObjectsAreRefusedWhole) {
    plat::log::Capture log;
    EXPECT_FALSE(store().serialize(nullptr));
    EXPECT_TRUE(log.contains("ERROR TLSerialize [Line"));
    EXPECT_TRUE(log.contains("  Error. Not found constructor for class (null)"));

    // The ping without an id writes nothing, with the registry's line.
    log.clear();
    EXPECT_FALSE(store().serialize(TL_ping_delay_disconnect::create(7, 30)));
    EXPECT_TRUE(log.contains("Not found constructor for class TL_ping_delay_disconnect"));

    // A message with no media would leave a blob that cannot be read back.
    auto message = TL_message::create(1, 2, TL_peerUser::create(3), false, false, 4, "text", nullptr);
    EXPECT_FALSE(store().serialize(message));
    // An abstract type is not registered either.
    auto media = TL_messageMediaVideo::create(std::make_shared<SVVideo>());
    EXPECT_FALSE(store().serialize(media));
}

TEST(SchemaRegistry, UnregisteredIdsReadAsAbsentWithTheirLine) {
    plat::log::Capture log;
    // Ids are stored low byte first, so these bytes are the id 0xdeadbeef named in the log line.
    EXPECT_EQ(store().deserialize(unhex("efbeadde")), nullptr);
    EXPECT_TRUE(log.contains("_TLDeserialize [Line"));
    EXPECT_TRUE(log.contains("Error, constructor 0xdeadbeef not found, return nil"));

    log.clear();
    // With no bytes the id read fails and yields 0, which is then looked up like any other id,
    // hence one line from the stream and one from the registry.
    EXPECT_EQ(store().deserialize(Bytes{}), nullptr);
    EXPECT_EQ(log.count("Read dobule buffer length = 0"), 1u);
    EXPECT_EQ(log.count("constructor 0x00 not found"), 1u);

    // An unregistered object field reads as absent and reading goes on
    // with the byte after its id.
    auto update = std::dynamic_pointer_cast<TL_updateNewMessage>(store().deserialize(unhex("b3bd3a01 efbeadde 07000000")));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->message, nullptr);
    // The first word selects the update, the second is the unknown id of its message, and 07000000
    // is then read as pts.
    EXPECT_EQ(update->pts, 7);
}

TEST(SchemaRegistry, ClassesWithoutTheirOwnWriterOrReaderFailWithoutEndingTheProcess) {
    plat::log::Capture log;
    auto init = std::make_shared<TL_initConnection>();
    // Through the registry a missing writer shows as an empty result and log lines; the direct
    // call to getData further down lets the SchemaError reach the caller.
    EXPECT_FALSE(store().serialize(init));
    EXPECT_TRUE(log.contains("serialize [Line"));
    EXPECT_TRUE(log.contains("Not implemented"));

    log.clear();
    EXPECT_EQ(store().deserialize(unhex("e96d7969 00000000")), nullptr);
    EXPECT_TRUE(log.contains("unserialize [Line"));

    TLApiObject base;
    try {
        base.getData(true);
        FAIL() << "the base request has no rendering";
    } catch (const SchemaError& error) {
        EXPECT_EQ(error.name(), "Error");
        EXPECT_STREQ(error.what(), "Not implemented");
    }
}

TEST(SchemaRegistry, ListsAreWrittenEmptyAndReadIntoWhatIsHeld) {
    auto empty = std::make_shared<TL_updateReadMessages>();
    auto back = std::dynamic_pointer_cast<TL_updateReadMessages>(store().deserialize(*store().serialize(empty)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->messages.empty());

    // The list id is not compared, and a read appends to a list already held.
    auto bytes = unhex("00000000 02000000 05000000 06000000 09000000");
    SerializedData stream(bytes);
    TL_updateReadMessages update;
    update.messages = {1};
    // Called on the object itself, so the bytes start after the class id: list id 0, count 2, the
    // items 5 and 6, then pts 9.
    update.unserialize(stream);
    EXPECT_EQ(update.messages, (std::vector<int32_t>{1, 5, 6}));
    EXPECT_EQ(update.pts, 9);

    // A negative count reads nothing more.
    auto negative = unhex("15c4b51c ffffffff 03000000");
    SerializedData second(negative);
    TL_updateReadMessages other;
    other.unserialize(second);
    EXPECT_TRUE(other.messages.empty());
    // Count -1 takes no items, so the next word, 3, is pts.
    EXPECT_EQ(other.pts, 3);
}

TEST(SchemaRegistry, IsSharedSafelyBetweenThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&good, t] {
            for (int i = 0; i < 500; ++i) {
                auto peer = TL_peerChat::create(t * 1000 + i);
                auto back = std::dynamic_pointer_cast<TL_peerChat>(store().deserialize(*store().serialize(peer)));
                if (back && back->chat_id == t * 1000 + i) ++good;
            }
        });
    }
    // The threads hold a reference to good, so they must be joined before it is read: 4 threads of
    // 500 rounds make 2000.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 2000);
}
