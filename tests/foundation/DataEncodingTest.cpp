/*
 * Checks base64, hexadecimal and gzip conversions, along with small helpers that join and reverse
 * sequences. Conversions are tested with known pairs, with round trips and, for gzip, against zlib
 * and the system's gzip command. Much of the weight lies on how results are told apart: an empty
 * buffer is a valid answer, while nullopt generally marks input that could not be converted. The
 * compression tests use either repeatable pseudo-random text or a long run of zeros, so their
 * input is the same on each run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include <zlib.h>

#include "foundation/DataEncoding.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;

namespace {

// The view's length bounds the copy, so no terminating zero gets into the expected bytes.
ByteBuffer encodingBytes(std::string_view text) { return ByteBuffer(text.begin(), text.end()); }

ByteBuffer readEncodedFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), {});
}

void writeEncodedFile(const std::filesystem::path& path, const ByteBuffer& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

ByteBuffer sampleText(size_t size) {
    // Compressible but not trivial: words from a fixed pseudo-random sequence.
    std::mt19937 generator(7);
    // The standard fixes the output of mt19937 for a given seed, and a plain remainder picks the
    // word, so the text is the same with any standard library. A distribution class would not
    // promise that.
    const char* words[] = {"call ", "chat ", "queue ", "card ", "meeting ", "camera ", "\n"};
    ByteBuffer out;
    while (out.size() < size) {
        const char* word = words[generator() % 7];
        out.insert(out.end(), word, word + std::strlen(word));
    }
    // The last word may run past the requested size, so the text is cut to length, possibly within
    // a word.
    out.resize(size);
    return out;
}

}  // namespace

TEST(DataEncodingTest, Base64EncodesTheRfcVectors) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64StringFromData(encodingBytes(plain), 999), encoded) << plain;
        EXPECT_EQ(dataWithBase64EncodedString(encoded), encodingBytes(plain)) << encoded;
    }
    // Covers every byte value, and as 256 = 85 * 3 + 1 the encoded text also ends in two padding
    // signs.
    ByteBuffer all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(dataWithBase64EncodedString(base64StringFromData(all)), all);
}

TEST(DataEncodingTest, Base64DecodingIsLenientAboutBlanksAndPadding) {
    EXPECT_EQ(dataWithBase64EncodedString("Zm9v\nYmFy\r\n"), encodingBytes("foobar"));
    EXPECT_EQ(dataWithBase64EncodedString(" Zm 9v\tYg "), encodingBytes("foob"));
    // Six symbols carry 36 bits: four whole bytes, with the last 4 bits dropped. A single symbol
    // left over, as in "Z" or the five of "Zm9vY", has only 6 bits and can't make a byte, so
    // decoding fails.
    EXPECT_EQ(dataWithBase64EncodedString("Zm9vYg"), encodingBytes("foob"));
    // A padding sign is skipped wherever it stands and doesn't end the data.
    EXPECT_EQ(dataWithBase64EncodedString("Zm=9v"), encodingBytes("foo"));
    EXPECT_EQ(dataWithBase64EncodedString(""), ByteBuffer());
    EXPECT_EQ(dataWithBase64EncodedString("Z"), std::nullopt);
    EXPECT_EQ(dataWithBase64EncodedString("Zm9vY"), std::nullopt);
    EXPECT_EQ(dataWithBase64EncodedString("Zm9v*"), std::nullopt);
    EXPECT_EQ(dataWithBase64EncodedString("Zm9v\u00e9"), std::nullopt);
}

TEST(DataEncodingTest, Base64ToText) {
    // Absent, empty and undecodable input all give an empty text. Only input that decodes to bytes
    // that are not valid UTF-8 gives nullopt, so a caller can't tell bad base64 from empty text by
    // the result.
    EXPECT_EQ(textFromBase64String(std::nullopt), "");
    EXPECT_EQ(textFromBase64String(std::string()), "");
    EXPECT_EQ(textFromBase64String(std::string("*bad*")), "");
    EXPECT_EQ(textFromBase64String(base64StringFromText("grüße")), "grüße");
    EXPECT_EQ(textFromBase64String(base64StringFromData({0xFF, 0xFE})), std::nullopt);
}

TEST(DataEncodingTest, Base64PlausibilityTest) {
    // This check is stricter than the decoder about blanks and length: "ab d" has four characters
    // but fails for its blank. It is looser about padding signs, which may stand anywhere, as in
    // "a=b=".
    const std::pair<const char*, bool> cases[] = {
        {"", true},       {"abcd", true},    {"a=b=", true},   {"Zm9vYmFy", true}, {"abc", false},
        {"ab d", false},  {"ab*d", false},   {"a\u00e9b", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(isBase64Data(text), expected) << text;
    // Length counts UTF-16 units: an astral character is two of them, but never a letter.
    EXPECT_FALSE(isBase64Data("ab\U0001F600"));
}

TEST(DataEncodingTest, HexadecimalTexts) {
    EXPECT_EQ(hexadecimalString({0x00, 0xAB, 0x10}), "00ab10");
    EXPECT_EQ(hexadecimalString({}), "");
    EXPECT_EQ(hexToBytes("00ab10"), (ByteBuffer{0x00, 0xAB, 0x10}));
    EXPECT_EQ(hexToBytes("00AB10"), (ByteBuffer{0x00, 0xAB, 0x10}));
    // An odd last digit is dropped, so "abc" gives the one byte 0xAB. A blank before a digit
    // counts as nothing, so the pair " f" gives 0x0F.
    EXPECT_EQ(hexToBytes("abc"), (ByteBuffer{0xAB}));
    EXPECT_EQ(hexToBytes(" f"), (ByteBuffer{0x0F}));
}

TEST(DataEncodingTest, GzipRoundTripAndFailures) {
    ByteBuffer plain = sampleText(200000);
    std::optional<ByteBuffer> packed = gzipDeflate(plain);
    ASSERT_TRUE(packed);
    ASSERT_GE(packed->size(), 2u);
    // 0x1F 0x8B is the signature that opens a gzip stream; a zlib-wrapped one starts differently.
    EXPECT_EQ((*packed)[0], 0x1F);
    EXPECT_EQ((*packed)[1], 0x8B);
    EXPECT_LT(packed->size(), plain.size() / 2);
    EXPECT_EQ(gzipInflate(*packed), plain);

    // Empty input gives empty output in both directions, without a gzip header, so the round trip
    // holds for it too. A single byte is already a broken stream.
    EXPECT_EQ(gzipDeflate({}), ByteBuffer());
    EXPECT_EQ(gzipInflate({}), ByteBuffer());
    EXPECT_EQ(gzipInflate({0x1F}), std::nullopt);
    ByteBuffer truncated(packed->begin(), packed->begin() + static_cast<long>(packed->size() / 2));
    EXPECT_EQ(gzipInflate(truncated), std::nullopt);
    EXPECT_EQ(gzipInflate(encodingBytes("not compressed at all")), std::nullopt);

    // A zlib-wrapped stream is accepted too.
    uLongf zlibSize = compressBound(static_cast<uLong>(plain.size()));
    ByteBuffer zlibbed(zlibSize);
    // compress2 takes the buffer's capacity in zlibSize and replaces it with the size actually
    // written, which is why the buffer is trimmed afterwards.
    ASSERT_EQ(compress2(zlibbed.data(), &zlibSize, plain.data(), static_cast<uLong>(plain.size()), 6), Z_OK);
    zlibbed.resize(zlibSize);
    EXPECT_EQ(gzipInflate(zlibbed), plain);

    // Bytes after the end of the first stream are ignored.
    ByteBuffer trailing = *packed;
    trailing.insert(trailing.end(), {1, 2, 3});
    EXPECT_EQ(gzipInflate(trailing), plain);
}

TEST(DataEncodingTest, InflateHonoursAnOutputCap) {
    ByteBuffer zeros(1 << 20, 0);
    std::optional<ByteBuffer> packed = gzipDeflate(zeros);
    ASSERT_TRUE(packed);
    // The cap is inclusive: output of exactly that size passes. One byte less gives no result at
    // all, not a shortened one, and a larger cap adds nothing to the output.
    EXPECT_EQ(gzipInflate(*packed, zeros.size()), zeros);
    EXPECT_EQ(gzipInflate(*packed, zeros.size() - 1), std::nullopt);
    EXPECT_EQ(gzipInflate(*packed, 4096), std::nullopt);
    EXPECT_EQ(gzipInflate(*packed, 1 << 30), zeros);
}

TEST(DataEncodingTest, InteroperatesWithTheSystemGzip) {
    testsupport::TempDir dir;
    ByteBuffer plain = sampleText(50000);
    writeEncodedFile(dir / "plain.txt", plain);
    // Both directions are needed, since a round trip through our own functions alone would not
    // notice a format error they share.
    auto compressed = testsupport::runCommand("gzip -c '" + (dir / "plain.txt").string() + "' > '" + (dir / "plain.gz").string() + "'");
    ASSERT_EQ(compressed.status, 0) << compressed.output;
    EXPECT_EQ(gzipInflate(readEncodedFile(dir / "plain.gz")), plain);

    writeEncodedFile(dir / "ours.gz", *gzipDeflate(plain));
    auto expanded = testsupport::runCommand("gzip -dc '" + (dir / "ours.gz").string() + "' > '" + (dir / "back.txt").string() + "'");
    ASSERT_EQ(expanded.status, 0) << expanded.output;
    EXPECT_EQ(readEncodedFile(dir / "back.txt"), plain);

}

TEST(DataEncodingTest, JoiningAndReversing) {
    EXPECT_EQ(dataWithData({1, 2}, {3}), (ByteBuffer{1, 2, 3}));
    std::vector<int> one = {7};
    reverse(one);
    EXPECT_EQ(one, std::vector<int>{7});
    std::vector<int> four = {1, 2, 3, 4};
    EXPECT_EQ(reversedArray(four), (std::vector<int>{4, 3, 2, 1}));
    // Reversing four here also shows that reversedArray left its argument unchanged; had it worked
    // in place, this second reversal would restore 1, 2, 3, 4.
    reverse(four);
    EXPECT_EQ(four, (std::vector<int>{4, 3, 2, 1}));
    std::vector<int> none;
    reverse(none);
    EXPECT_TRUE(none.empty());
}

TEST(DataEncodingTest, InflateTakesTheTrailerSizeAsAHintOnly) {
    ByteBuffer zeros(1 << 20, 0);
    std::optional<ByteBuffer> packed = gzipDeflate(zeros);
    ASSERT_TRUE(packed);
    // Bytes after the stream make its last four claim a size larger, then
    // smaller, than the real one: the output is the stream's all the same.
    for (uint32_t claimed : {uint32_t(packed->size() * 1000), uint32_t(16)}) {
        ByteBuffer trailing = *packed;
        // A gzip stream ends with its uncompressed size as four bytes, lowest first, so the
        // claimed size is appended in that order: 16 becomes 0x10, 0, 0, 0.
        for (int shift = 0; shift < 32; shift += 8) trailing.push_back(uint8_t(claimed >> shift));
        EXPECT_EQ(gzipInflate(trailing), zeros) << claimed;
        // The cap applies to the bytes really produced, so even a claim of 16 doesn't let the
        // larger output through.
        EXPECT_EQ(gzipInflate(trailing, zeros.size() - 1), std::nullopt) << claimed;
    }
}
