// The in-call data records on payload type 127: both record forms round
// trip, what the plain stream hands up, and records from a peer that are
// cut short, claim more than they hold or name unknown kinds and commands.

#include <gtest/gtest.h>

#include "sipengine/video/DataChannelRecord.h"

using namespace lumoro::video;

namespace {

// Builds data channel records, encodes and decodes them, and checks which ones are meant for the
// engine. frameOf makes the frames for all three tests; its call id 17 and buffer size 99 are
// markers that must not come back from a decoded record. Type 2 frames take the file form, types 0
// and 1 the control form, and the two differ in which fields survive. The last test also depends
// on the user name held outside the records, so it sets that name before it walks its table.
CustomerDataFrame frameOf(int type, int command, int value1, int value2, int sequence, std::vector<uint8_t> data)
{
    CustomerDataFrame f;
    f.type = type;
    f.command = command;
    f.value1 = value1;
    f.value2 = value2;
    f.sequence = sequence;
    f.callId = 17;
    f.bufferSize = 99;
    f.data = std::move(data);
    return f;
}

TEST(DataChannelRecord, BothFormsRoundTrip)
{
    // A file block with zero bytes in it keeps every byte; call id and buffer size stay home.
    std::vector<uint8_t> block(1000);
    // The first byte is already zero, so any copy that stopped at a zero byte, as the control form
    // does, would lose the whole block.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i % 5 == 0 ? 0 : i);
    const auto file = encodeDataChannelRecord(frameOf(2, 5, -3, 70000, 123456, block));
    ASSERT_EQ(file.size(), kFileDataRecordBytes);
    // Fixes the byte order on the wire: type 2 in byte 0 and command 5 in byte 3, the low end of
    // its field.
    EXPECT_EQ((std::vector<uint8_t>{file[0], file[1], file[2], file[3]}), (std::vector<uint8_t>{2, 0, 0, 5}));
    CustomerDataFrame back;
    std::string why;
    ASSERT_TRUE(decodeDataChannelRecord(file.data(), file.size(), back, why)) << why;
    // The negative value1 shows that the sign survives. The call id comes back as -1, not as the
    // 17 that went in.
    EXPECT_EQ((std::vector<int>{back.type, back.command, back.value1, back.value2, back.sequence, back.callId}),
              (std::vector<int>{2, 5, -3, 70000, 123456, -1}));
    EXPECT_EQ(back.data, block);
    EXPECT_EQ(back.bufferSize, 0u);

    // A control record carries at most 127 characters of text, up to its first zero byte.
    const std::string text(200, 'm');
    const auto control = encodeDataChannelRecord(frameOf(1, 2, 10, 20, 5, {text.begin(), text.end()}));
    ASSERT_EQ(control.size(), kSessionControlRecordBytes);
    ASSERT_TRUE(decodeDataChannelRecord(control.data(), control.size(), back, why)) << why;
    // Sequence 5 went in and 0 comes out: the control form does not carry it.
    EXPECT_EQ((std::vector<int>{back.type, back.command, back.value1, back.value2, back.sequence}),
              (std::vector<int>{1, 2, 10, 20, 0}));
    EXPECT_EQ(std::string(back.data.begin(), back.data.end()), std::string(127, 'm'));
    const auto cut = encodeDataChannelRecord(frameOf(0, 15, 0, 0, 0, {'a', 'b', 0, 'c'}));
    ASSERT_TRUE(decodeDataChannelRecord(cut.data(), cut.size(), back, why));
    EXPECT_EQ(std::string(back.data.begin(), back.data.end()), "ab");
    // A file record larger than its data is read up to its claimed length.
    const auto longer = encodeDataChannelRecord(frameOf(2, 6, 0, 0, 4, {}));
    // Only the 20 header bytes are passed on. The claimed data length is 0, so nothing is missing
    // and the sequence is still read.
    ASSERT_TRUE(decodeDataChannelRecord(longer.data(), 20, back, why)) << "a bare header with no data";
    EXPECT_EQ(back.sequence, 4);
}

TEST(DataChannelRecord, BadRecordsAreRefusedWithAReason)
{
    auto file = encodeDataChannelRecord(frameOf(2, 5, 0, 0, 1, std::vector<uint8_t>(300, 7)));
    // Overwrites the data length at bytes 16 to 19, high byte first, and leaves the rest alone;
    // 5000 becomes 00 00 13 88.
    auto claims = [&](uint32_t length) {
        auto copy = file;
        copy[16] = uint8_t(length >> 24), copy[17] = uint8_t(length >> 16), copy[18] = uint8_t(length >> 8),
        copy[19] = uint8_t(length);
        return copy;
    };
    const auto control = encodeDataChannelRecord(frameOf(1, 3, 0, 0, 0, {'k'}));
    auto unknownKind = control;
    unknownKind[0] = 9;
    const std::vector<uint8_t> nothing;
    // The size is kept apart from the bytes, so a whole record can be presented as cut short. With
    // 300 data bytes, 20 + 299 is one byte too few. The 4 GB claim guards the length sum: 20 +
    // 0xffffffff wraps to 19 in 32 bits and would look small enough.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t size;
        const char* reason;
    } cases[] = {
        {"empty", nothing, 0, "cut short"},
        {"under a header", control, 11, "cut short"},
        {"control record cut", control, 139, "cut short"},
        {"file record under its header", file, 19, "cut short"},
        {"data past the end", file, 20 + 299, "claims 300"},
        {"length above 1200", claims(5000), kFileDataRecordBytes, "claims 5000"},
        {"length of 4 GB", claims(0xffffffffu), kFileDataRecordBytes, "claims"},
        {"unknown kind", unknownKind, unknownKind.size(), "unknown record kind 9"},
    };
    for (const auto& c : cases) {
        CustomerDataFrame frame;
        std::string why;
        EXPECT_FALSE(decodeDataChannelRecord(c.size ? c.bytes.data() : nullptr, c.size, frame, why)) << c.what;
        // Looks for the expected part of the reason, so a record refused on other grounds fails
        // the test.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(DataChannelRecord, OnlyTheEnginesCommandsGoUp)
{
    // The user name is process-wide state and has to be in place before the table: the rows with
    // command 23 are decided by comparing their text with it.
    setDataChannelUser("alice");
    struct Case {
        // Type and command are judged together: command 3 goes up for type 1 but not for type 0,
        // and command 4 the other way round.
        int type, command;
        const char* text;
        bool up;
    } cases[] = {
        {1, 0, "", true},   {1, 3, "", true},     {1, 4, "", false},         {1, 65535, "", false},
        {0, 3, "", false},  {0, 5, "", false},    {0, 4, "", true},          {0, 15, "x", true},
        {0, 23, "all", true}, {0, 23, "alice", true}, {0, 23, "carol", false}, {0, 23, "", false},
        {0, 19, "", false}, {2, 2, "", true},     {2, 8, "", true},          {2, 4, "", false},
        {2, 9, "", false},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(handedToEngine(frameOf(c.type, c.command, 0, 0, 0, {text.begin(), text.end()}), dataChannelUser()),
                  c.up)
            << c.type << "/" << c.command << " " << c.text;
    }
    setDataChannelUser("");
    // A command 23 record without text names nobody and stays down, also after the user name has
    // been replaced.
    EXPECT_FALSE(handedToEngine(frameOf(0, 23, 0, 0, 0, {}), dataChannelUser()));
}

}  // namespace
