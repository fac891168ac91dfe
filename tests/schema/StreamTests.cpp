// The byte stream's reads at the end of the input, its log lines, and the
// bounds on what stored data can make it do.

#include <gtest/gtest.h>

#include "SchemaTestHelpers.h"
#include "platform/core/Log.h"

using namespace lumoro;
using schematest::hex;
using schematest::unhex;

TEST(SchemaStream, ReadsAtTheEndGiveNeutralValuesWithTheirLines) {
    plat::log::Capture log;
    SerializedData stream(Bytes{});
    EXPECT_EQ(stream.readInt(), 0);
    EXPECT_EQ(stream.readLong(), 0);
    EXPECT_EQ(stream.readDouble(), 0.0);
    EXPECT_EQ(log.count("ERROR readInt [Line"), 1u);
    EXPECT_EQ(log.count("Read dobule buffer length = 0"), 3u);

    log.clear();
    EXPECT_FALSE(stream.readBool());
    EXPECT_TRUE(log.contains("Read dobule buffer length = 0"));
    EXPECT_TRUE(log.contains("ERROR readBool [Line"));
    EXPECT_TRUE(log.contains("Not bool"));

    log.clear();
    EXPECT_FALSE(stream.readByteArray());
    EXPECT_TRUE(log.contains("readByteArray read error #1"));
    EXPECT_FALSE(stream.readData(4));
    EXPECT_TRUE(log.contains("Read data length = 0"));
    EXPECT_TRUE(stream.readFailed());

    SerializedData nothing;
    EXPECT_EQ(nothing.readInt(), 0);
    nothing.writeInt(5);
    EXPECT_TRUE(nothing.getOutput().empty());
    EXPECT_TRUE(SerializedData::writer().getOutput().empty());
}

TEST(SchemaStream, ByteArrayFormsReadBack) {
    struct Case {
        const char* bytes;
        const char* expected;  // hex of the array, or "none"
        const char* line;      // log line expected, if any
    };
    const Case cases[] = {
        {"00000000", "", nullptr},
        {"03aabbcc", "aabbcc", nullptr},
        {"ff030000 aabbcc", "aabbcc", nullptr},  // 255 reads like 254
        {"fe0300", "none", "Read length buffer length = 2"},
        {"02aabb", "aabb", "readByteArray read error #4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        plat::log::Capture log;
        auto bytes = unhex(c.bytes);
        SerializedData stream(bytes);
        auto array = stream.readByteArray();
        EXPECT_EQ(array ? hex(*array) : "none", c.expected);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.joined();
        }
    }
    // Texts: an empty array is the empty text, bytes that are not UTF-8 are no text.
    auto empty = unhex("00000000");
    SerializedData emptyStream(empty);
    EXPECT_EQ(emptyStream.readString(), std::string());
    auto invalid = unhex("02c328 00");
    SerializedData invalidStream(invalid);
    EXPECT_FALSE(invalidStream.readString());
}

TEST(SchemaStream, CorruptLengthsAndCountsAreBoundedByWhatRemains) {
    plat::log::Capture log;
    // A length of 16 MB over a 4-byte input allocates nothing and reads as absent.
    auto longLength = unhex("feffffff");
    SerializedData stream(longLength);
    EXPECT_FALSE(stream.readByteArray());
    EXPECT_TRUE(stream.readFailed());
    EXPECT_TRUE(log.contains("exceeds the 0 bytes left"));

    // A count that cannot fit stops at once.
    auto count = unhex("ffffff7f 01000000");
    SerializedData counted(count);
    EXPECT_EQ(counted.readCount(4), 0);
    EXPECT_TRUE(counted.readFailed());

    // A cut blob is refused whole rather than half read.
    auto message = TL_message::create(5, 7, TL_peerUser::create(9), true, false, 1000, "hi",
                                      TL_messageMediaEmpty::create());
    auto bytes = *schematest::store().serialize(message);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_EQ(schematest::store().deserialize(std::span(bytes.data(), cut)), nullptr) << cut;
    }
}

TEST(SchemaStream, OverlongArraysAndWrongRawSizesAreNotWritten) {
    plat::log::Capture log;
    auto stream = SerializedData::writer();
    stream.writeByteArray(Bytes(SerializedData::kMaxByteArrayLength + 1));
    EXPECT_TRUE(stream.writeFailed());
    EXPECT_TRUE(stream.getOutput().empty());
    EXPECT_TRUE(log.contains("longer than the format can carry"));

    auto largest = SerializedData::writer();
    largest.writeByteArray(Bytes(SerializedData::kMaxByteArrayLength));
    EXPECT_FALSE(largest.writeFailed());
    const Bytes written = largest.getOutput();
    EXPECT_EQ(hex(Bytes(written.begin(), written.begin() + 4)), "feffffff");
    EXPECT_EQ(written.size(), SerializedData::kMaxByteArrayLength + 5);

    EXPECT_FALSE(schematest::store().serialize(TL_gzip_packed::create(Bytes(SerializedData::kMaxByteArrayLength + 1))));
    EXPECT_FALSE(schematest::store().serialize(TL_req_pq::create(Bytes(15))));
}

TEST(SchemaStream, TextsThatAreNotUtf8AreWrittenEmpty) {
    auto stream = SerializedData::writer();
    stream.writeString(std::string("\xff\xfe", 2));
    stream.writeString("\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(hex(stream.getOutput()), "00000000" "05c3a974c3a90000");
}
