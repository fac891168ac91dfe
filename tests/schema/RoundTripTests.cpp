// Every registered constructor, filled with values other than the defaults,
// comes back as the same class with equal fields and leaves the stream at
// the start of what follows it.

#include <gtest/gtest.h>

#include "SchemaTestHelpers.h"
#include "schema/RoundTripCases.h"

using namespace lumoro;
using schematest::store;

TEST(SchemaRoundTrip, EveryConstructorComesBackWhole) {
    constexpr int32_t kSentinel = 0x5ca1ab1e;
    size_t covered = 0;
    for (const auto& example : cases::roundTripCases()) {
        SCOPED_TRACE(example.name);
        cases::Filler fill;
        auto original = example.make(fill);
        ASSERT_TRUE(original);

        auto writer = SerializedData::writer();
        store().TLSerialize(original.get(), writer);
        writer.writeInt(kSentinel);
        ASSERT_FALSE(writer.writeFailed());
        const Bytes bytes = writer.getOutput();
        int32_t leadingId = 0;
        std::memcpy(&leadingId, bytes.data(), 4);
        EXPECT_EQ(leadingId, example.id);

        SerializedData reader(bytes);
        auto back = store().TLDeserialize(reader);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back->className()), example.name);
        EXPECT_TRUE(schemaEquals(original.get(), back.get())) << dumpObject(original.get()) << "---\n"
                                                              << dumpObject(back.get());
        EXPECT_EQ(reader.readInt(), kSentinel);
        EXPECT_EQ(reader.remaining(), 0u);
        EXPECT_FALSE(reader.readFailed());
        ++covered;
    }
    // Every registered class but the two request wrappers, which have their own tests.
    EXPECT_EQ(covered, store().classes().size() - 2);
}

TEST(SchemaRoundTrip, EqualityNoticesAChangedNestedField) {
    cases::Filler fill;
    auto message = TL_message::create(1, 2, TL_peerUser::create(3), true, true, 4, "a",
                                      TL_messageMediaGeo::create(TL_geoPoint::create(1.0, 2.0)));
    auto back = std::static_pointer_cast<TL_message>(store().deserialize(*store().serialize(message)));
    EXPECT_TRUE(schemaEquals(message.get(), back.get()));
    std::static_pointer_cast<TL_geoPoint>(back->media->geo)->lat = 2.5;
    EXPECT_FALSE(schemaEquals(message.get(), back.get()));
}
