/*
 * Checks the AES-CBC helpers in their several forms against each other and against the openssl
 * command-line tool. One pair of functions takes its vector from a user setting, so equal input
 * gives equal ciphertext; the other draws a random vector and puts it in front of the ciphertext.
 * The forms that write into a caller's buffer and the piecewise stream are held to the bytes of
 * the fixed-vector pair. The setting is shared by the whole process, so a test that changes it has
 * to remove its value before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "foundation/AesCbcStream.h"
#include "foundation/AesHelpers.h"
#include "platform/core/UserDefaults.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;

namespace {

// Copies the characters without a terminating zero, so a key's size in bytes is the length of its
// text.
ByteBuffer bytes(std::string_view text) { return ByteBuffer(text.begin(), text.end()); }

// Keys are the raw characters, not hexadecimal digits to be parsed: 16 characters make an AES-128
// key and 32 an AES-256 key.
const ByteBuffer kKey16 = bytes("0123456789abcdef");
const ByteBuffer kKey32 = bytes("0123456789abcdef0123456789ABCDEF");

// The stream is closed when the function returns, so the data is in the file before a command
// started afterwards reads it.
void writeFile(const std::filesystem::path& path, const ByteBuffer& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that can't be opened reads as an empty buffer, so a missing output shows up as a mismatch
// in the caller's comparison.
ByteBuffer readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), {});
}

// Decrypts with the openssl command-line tool, as another client of the
// file store would.
ByteBuffer opensslDecrypt(const ByteBuffer& ciphertext, const ByteBuffer& key, const ByteBuffer& iv) {
    testsupport::TempDir dir;
    writeFile(dir / "in.bin", ciphertext);
    // The key's size picks the cipher: 16 bytes give aes-128-cbc, 24 give aes-192-cbc and 32 give
    // aes-256-cbc.
    std::string cipher = "aes-" + std::to_string(key.size() * 8) + "-cbc";
    // openssl takes the key and vector as hexadecimal text. Without -nopad it also checks and
    // strips the padding, so the output can be compared with the plaintext directly.
    auto result = testsupport::runCommand("openssl enc -d -" + cipher + " -K " + hexadecimalString(key) + " -iv " +
                                          hexadecimalString(iv) + " -in '" + (dir / "in.bin").string() + "' -out '" +
                                          (dir / "out.bin").string() + "'");
    EXPECT_EQ(result.status, 0) << result.output;
    return readFile(dir / "out.bin");
}

}  // namespace

TEST(AesHelpersTest, FileStoreVectorIsARegisteredSetting) {
    std::optional<ByteBuffer> iv = fileStoreInitVector();
    ASSERT_TRUE(iv);
    EXPECT_EQ(*iv, bytes("wembrotuvqhegpyx"));
    // The setting is read again on each call, so a new value counts at once. A value that is not
    // 16 bytes long is refused, not padded or cut, and encryption then gives no result either.
    plat::UserDefaults::standard().set(kFileStoreInitVectorKey, "abcdefghijklmnop");
    EXPECT_EQ(fileStoreInitVector(), bytes("abcdefghijklmnop"));
    plat::UserDefaults::standard().set(kFileStoreInitVectorKey, "short");
    EXPECT_EQ(fileStoreInitVector(), std::nullopt);
    EXPECT_EQ(encryptedDataUsingAESKey1(bytes("x"), kKey16), std::nullopt);
    // Removing the set value uncovers the registered default again. The other tests need this:
    // they pass that default to openssl or compare ciphertexts made with it.
    plat::UserDefaults::standard().remove(kFileStoreInitVectorKey);
    EXPECT_EQ(fileStoreInitVector(), bytes("wembrotuvqhegpyx"));
}

TEST(AesHelpersTest, FileStorePairMatchesOpenssl) {
    for (const ByteBuffer& key : {kKey16, bytes("0123456789abcdef01234567"), kKey32}) {
        ByteBuffer plain = bytes("a card file of some length, not a multiple of sixteen");
        std::optional<ByteBuffer> encrypted = encryptedDataUsingAESKey1(plain, key);
        ASSERT_TRUE(encrypted) << key.size();
        // Padding always adds 1 to 16 bytes. The 53 bytes here become (53 / 16 + 1) * 16 = 64.
        EXPECT_EQ(encrypted->size(), (plain.size() / 16 + 1) * 16);
        EXPECT_EQ(opensslDecrypt(*encrypted, key, bytes("wembrotuvqhegpyx")), plain);
        EXPECT_EQ(decryptedDataUsingAESKey1(*encrypted, key), plain);
        EXPECT_EQ(encryptedDataUsingAESKey1(plain, key), encrypted) << "the fixed vector gives the same ciphertext";
    }
}

TEST(AesHelpersTest, RandomVectorTravelsInFront) {
    ByteBuffer plain = bytes("sixteen bytes!!!");
    std::optional<ByteBuffer> first = encryptedDataUsingAESKey(plain, kKey16);
    std::optional<ByteBuffer> second = encryptedDataUsingAESKey(plain, kKey16);
    ASSERT_TRUE(first && second);
    // 16 bytes of vector, then 32 of ciphertext, because a plaintext that fills its block gets a
    // whole block of padding. This has to be an ASSERT, since the slices below need at least 16
    // bytes.
    ASSERT_EQ(first->size(), 16u + 32u);
    EXPECT_NE(ByteBuffer(first->begin(), first->begin() + 16), ByteBuffer(second->begin(), second->begin() + 16));
    EXPECT_NE(*first, *second);
    // Splitting the result by hand and giving the front part to openssl as the vector proves that
    // the first 16 bytes are the vector itself, unencrypted.
    ByteBuffer iv(first->begin(), first->begin() + 16);
    ByteBuffer ciphertext(first->begin() + 16, first->end());
    EXPECT_EQ(opensslDecrypt(ciphertext, kKey16, iv), plain);
    EXPECT_EQ(decryptedDataUsingAESKey(*first, kKey16), plain);
}

TEST(AesHelpersTest, SizesOfEmptyAndBlockInputs) {
    EXPECT_EQ(encryptedDataUsingAESKey1({}, kKey16)->size(), 16u);
    EXPECT_EQ(encryptedDataUsingAESKey({}, kKey16)->size(), 32u);
    EXPECT_EQ(encryptedDataUsingAESKey1(ByteBuffer(16, 'a'), kKey16)->size(), 32u);
    // An empty plaintext comes back as a present but empty buffer, which is distinct from the
    // nullopt that reports a failure.
    EXPECT_EQ(decryptedDataUsingAESKey1(*encryptedDataUsingAESKey1({}, kKey16), kKey16), ByteBuffer());
    EXPECT_EQ(decryptedDataUsingAESKey(*encryptedDataUsingAESKey({}, kKey32), kKey32), ByteBuffer());
}

TEST(AesHelpersTest, FailuresGiveNoResult) {
    ByteBuffer plain = bytes("secret message");
    ByteBuffer encrypted = *encryptedDataUsingAESKey1(plain, kKey16);
    EXPECT_EQ(decryptedDataUsingAESKey1(ByteBuffer(15, 1), kKey16), std::nullopt);
    // The form with the vector in front has two short cases: 15 bytes can't hold the vector, and
    // 16 bytes hold a vector with no ciphertext after it. Both fail, although an empty plaintext
    // is valid when sealed, because even that has one block of padding.
    EXPECT_EQ(decryptedDataUsingAESKey(ByteBuffer(15, 1), kKey16), std::nullopt);
    EXPECT_EQ(decryptedDataUsingAESKey(ByteBuffer(16, 1), kKey16), std::nullopt);
    EXPECT_EQ(decryptedDataUsingAESKey1(ByteBuffer(encrypted.begin(), encrypted.end() - 1), kKey16), std::nullopt);
    EXPECT_EQ(encryptedDataUsingAESKey1(plain, bytes("tenbytekey")), std::nullopt);
    EXPECT_EQ(encryptedDataUsingAESKey(plain, bytes("tenbytekey")), std::nullopt);
    EXPECT_EQ(decryptedDataUsingAESKey1(encrypted, bytes("tenbytekey")), std::nullopt);

    // A wrong key of the right size fails whenever the pad does not check out;
    // across many keys most fail, and none gives back the plaintext.
    int failed = 0;
    // The first key byte runs from 'A' (65) to 96 and so never equals the real '0' (48). Garbled
    // text ends in valid padding about once in 256 times, so nearly all 32 keys should fail, and
    // the bound of 16 leaves ample room. A wrong key can thus yield bytes without an error, so
    // success alone doesn't prove the key right.
    for (int i = 0; i < 32; ++i) {
        ByteBuffer wrong = kKey16;
        wrong[0] = static_cast<uint8_t>('A' + i);
        std::optional<ByteBuffer> result = decryptedDataUsingAESKey1(encrypted, wrong);
        if (!result) ++failed;
        else EXPECT_NE(*result, plain);
    }
    EXPECT_GT(failed, 16);
}

TEST(AesHelpersTest, RandomBytesAndPadding) {
    EXPECT_TRUE(initWithRandomBytes(0).empty());
    ByteBuffer a = initWithRandomBytes(32);
    ByteBuffer b = initWithRandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    ByteBuffer buffer(20, 7);
    // addPadding changes the buffer in place and returns the same object. It fills up to the next
    // multiple, 20 to 32, and leaves a buffer already at a multiple alone, unlike the cipher's
    // padding, which would add a whole block.
    EXPECT_EQ(&addPadding(buffer, 16), &buffer);
    EXPECT_EQ(buffer.size(), 32u);
    EXPECT_EQ(ByteBuffer(buffer.begin(), buffer.begin() + 20), ByteBuffer(20, 7));
    addPadding(buffer, 16);
    EXPECT_EQ(buffer.size(), 32u);
    addRandomBytes(buffer, 3);
    EXPECT_EQ(buffer.size(), 35u);
}

// Sealing into the caller's buffer gives the whole-buffer form's bytes and
// fills exactly the announced room.
TEST(AesHelpersTest, EncryptionIntoABufferMatchesTheWholeBufferForm) {
    // The sizes lie on both sides of a block boundary: 15 bytes seal to 16, while 16 and 17 both
    // seal to 32. At size 0 the data pointer of an empty vector may be null, and the call must
    // still write one block of padding.
    for (size_t size : {size_t(0), size_t(15), size_t(16), size_t(17), size_t(100000)}) {
        SCOPED_TRACE(size);
        ByteBuffer plain = initWithRandomBytes(static_cast<int32_t>(size));
        // One byte more than the announced size holds a marker, which shows a write past the end
        // without the test itself overrunning the buffer.
        ByteBuffer out(sealedSizeOf(size) + 1, 0xEE);
        std::optional<size_t> length = encryptUsingAESKey1Into(plain.data(), plain.size(), kKey16, out.data());
        ASSERT_TRUE(length);
        EXPECT_EQ(*length, sealedSizeOf(size));
        EXPECT_EQ(out.back(), 0xEE) << "nothing written past the room";
        out.resize(*length);
        EXPECT_EQ(out, *encryptedDataUsingAESKey1(plain, kKey16));
    }
    ByteBuffer out(32);
    EXPECT_FALSE(encryptUsingAESKey1Into(out.data(), 5, bytes("short key"), out.data())) << "a key of no AES size";
}

TEST(AesHelpersTest, DecryptionIntoABufferMatchesTheWholeBufferFormInPlaceToo) {
    for (size_t size : {size_t(0), size_t(15), size_t(16), size_t(100000)}) {
        SCOPED_TRACE(size);
        ByteBuffer plain = initWithRandomBytes(static_cast<int32_t>(size));
        ByteBuffer sealed = *encryptedDataUsingAESKey1(plain, kKey16);
        ByteBuffer out(sealed.size());
        std::optional<size_t> length = decryptUsingAESKey1Into(sealed.data(), sealed.size(), kKey16, out.data());
        ASSERT_TRUE(length);
        EXPECT_EQ(ByteBuffer(out.begin(), out.begin() + static_cast<long>(*length)), plain);
        // The in-place run comes second because it overwrites the sealed bytes that the first run
        // reads.
        length = decryptUsingAESKey1Into(sealed.data(), sealed.size(), kKey16, sealed.data());
        ASSERT_TRUE(length);
        sealed.resize(*length);
        EXPECT_EQ(sealed, plain) << "in place";
    }
    ByteBuffer sealed = *encryptedDataUsingAESKey1(bytes("some text"), kKey16);
    ByteBuffer out(sealed.size() + 16);
    EXPECT_FALSE(decryptUsingAESKey1Into(sealed.data(), sealed.size() - 1, kKey16, out.data())) << "cut";
    EXPECT_FALSE(decryptUsingAESKey1Into(sealed.data(), 0, kKey16, out.data())) << "empty";
    // This key has a valid size, so only the padding check can reject it. Key, text and vector are
    // fixed, so the outcome is the same on each run.
    EXPECT_FALSE(decryptUsingAESKey1Into(sealed.data(), sealed.size(), bytes("0123456789abcdeX"), out.data()))
        << "another key fails its padding";
}

namespace {

// The text run through the stream in pieces of `piece` bytes (the last one shorter).
std::optional<ByteBuffer> throughStream(AesCbcStream& stream, const ByteBuffer& in, size_t piece) {
    // Two spare blocks beyond the input leave room for the padding block when encrypting.
    ByteBuffer out(in.size() + 2 * AesCbcStream::kBlock);
    size_t written = 0;
    for (size_t at = 0; at < in.size(); at += piece) {
        // A call may write fewer bytes than it was given, or none, as when 7 bytes don't complete
        // a block. The output position therefore advances by the returned count and not by the
        // piece size. Empty input skips the loop and reaches only finish.
        const auto made = stream.update(in.data() + at, std::min(piece, in.size() - at), out.data() + written);
        if (!made) return std::nullopt;
        written += *made;
    }
    const auto last = stream.finish(out.data() + written);
    if (!last) return std::nullopt;
    out.resize(written + *last);
    return out;
}

}  // namespace

// Either way, in pieces of any size, the stream gives the whole-buffer
// forms' bytes; a decryption whose padding or length is wrong ends in none.
TEST(AesHelpersTest, TheStreamInPiecesGivesTheWholeBufferFormsBytesBothWays) {
    using Direction = AesCbcStream::Direction;
    for (const size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{100003}}) {
        ByteBuffer plain(size);
        // 131 is odd, so the pattern passes through all 256 byte values before it repeats.
        for (size_t i = 0; i < size; ++i) plain[i] = uint8_t(i * 131 + 7);
        const ByteBuffer sealed = *encryptedDataUsingAESKey1(plain, kKey16);
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{16}, size_t{4096}, size_t{1} << 20}) {
            SCOPED_TRACE(std::to_string(size) + " bytes in pieces of " + std::to_string(piece));
            // Each piece size gets a fresh pair of streams, since a stream carries its chaining
            // state from one update to the next.
            auto encrypting = AesCbcStream::withFileStoreVector(kKey16, Direction::Encrypt);
            auto decrypting = AesCbcStream::withFileStoreVector(kKey16, Direction::Decrypt);
            ASSERT_TRUE(encrypting && decrypting);
            EXPECT_EQ(throughStream(*encrypting, plain, piece), sealed);
            EXPECT_EQ(throughStream(*decrypting, sealed, piece), plain);
        }
    }
    ByteBuffer badPadding = *encryptedDataUsingAESKey1(bytes("a walk along the ridge"), kKey16);
    // Changing one ciphertext byte garbles its whole block on decryption, here the last one, which
    // holds the padding. The cut copy has 32 - 7 = 25 bytes and so fails on length as well.
    badPadding.back() ^= 0x5A;
    const ByteBuffer cut = ByteBuffer(badPadding.begin(), badPadding.end() - 7);
    for (const ByteBuffer& wrong : {badPadding, cut}) {
        auto decrypting = AesCbcStream::withFileStoreVector(kKey16, Direction::Decrypt);
        EXPECT_FALSE(throughStream(*decrypting, wrong, 5));
    }
    EXPECT_FALSE(AesCbcStream::withFileStoreVector(bytes("short"), Direction::Decrypt));
}
