// Decoding damaged blobs: mutated, cut and crafted input must neither crash
// nor hang; it reads as absent or as whatever the bytes still hold.

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

#include "SchemaTestHelpers.h"
#include "schema/RoundTripCases.h"

using namespace lumoro;
using schematest::store;
using schematest::unhex;

namespace {

// Every decode of damaged data logs; 100,000 of them would flood the test
// output, so the console is muted while the fuzz loop runs.
class MutedConsole {
public:
    MutedConsole() : saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~MutedConsole() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

std::vector<Bytes> seedBlobs() {
    std::vector<Bytes> seeds;
    for (const auto& example : cases::roundTripCases()) {
        cases::Filler fill;
        if (auto bytes = store().serialize(example.make(fill))) seeds.push_back(std::move(*bytes));
    }
    return seeds;
}

void putInt(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(SchemaRobustness, MutatedAndCutBlobsDecodeWithoutHarm) {
    const auto seeds = seedBlobs();
    ASSERT_GT(seeds.size(), 300u);
    std::vector<uint32_t> registered;
    for (const auto& [id, entry] : store().classes()) registered.push_back(static_cast<uint32_t>(id));
    const uint32_t nasty[] = {0x7fffffff, 0xffffffff, 0x80000000, 0x1cb5c415, 0x00000000, 0xfefefefe, 0x0000fffe};

    std::mt19937 random(20261215);
    size_t decoded = 0;
    MutedConsole muted;
    for (int round = 0; round < 100000; ++round) {
        Bytes blob = seeds[random() % seeds.size()];
        switch (random() % 5) {
            case 0:  // flip a few bytes
                for (int n = 1 + random() % 4; n > 0 && !blob.empty(); --n) blob[random() % blob.size()] ^= 1 + random() % 255;
                break;
            case 1:  // cut
                blob.resize(random() % (blob.size() + 1));
                break;
            case 2:  // a hostile word where a count, length or id stood
                putInt(blob, (random() % (blob.size() / 4 + 1)) * 4, nasty[random() % std::size(nasty)]);
                break;
            case 3:  // a registered id in the wrong place
                putInt(blob, (random() % (blob.size() / 4 + 1)) * 4, registered[random() % registered.size()]);
                break;
            default: {  // splice another blob's tail on
                const Bytes& other = seeds[random() % seeds.size()];
                blob.resize(random() % (blob.size() + 1));
                blob.insert(blob.end(), other.begin() + random() % (other.size() + 1), other.end());
            }
        }
        auto object = store().deserialize(blob);
        if (object) {
            ++decoded;
            (void)store().serialize(object);  // odd objects must be refused, not crash the writer
            (void)dumpObject(object.get());
        }
    }
    EXPECT_GT(decoded, 0u);
    RecordProperty("decoded", static_cast<int>(decoded));
}

TEST(SchemaRobustness, HugeCountsReturnAtOnce) {
    EXPECT_EQ(store().deserialize(unhex("15c4b51c ffffff7f 00000000")), nullptr);
    // The same count inside an object's list field.
    EXPECT_EQ(store().deserialize(unhex("a56aca8d 15c4b51c ffffff7f 00000000")), nullptr);
    // And as the member count of a broadcast list.
    EXPECT_EQ(store().deserialize(unhex("0a000000 07000000 ffffff7f")), nullptr);
}

TEST(SchemaRobustness, DeepNestingIsRefused) {
    // A copy of a copy of a copy ... deeper than any stored object.
    Bytes blob(4 * 100000);
    for (size_t at = 0; at < blob.size(); at += 4) putInt(blob, at, 0xe06046b2);
    EXPECT_EQ(store().deserialize(blob), nullptr);

    // Writing a cycle stops at the same depth.
    auto first = std::make_shared<TL_msg_copy>();
    auto second = std::make_shared<TL_msg_copy>();
    first->orig_message = second;
    second->orig_message = first;
    EXPECT_FALSE(store().serialize(first));
    second->orig_message = nullptr;  // break the cycle so both are freed
}
