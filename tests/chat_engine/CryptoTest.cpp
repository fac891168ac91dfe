// The chat crypto against python3-cryptography: IGE over AES-ECB, the
// running vector of consecutive parts, the message-key scheme, modular
// powers, digests, and secret payloads both ways with every check.
#include <gtest/gtest.h>

#include "CryptoVectors.h"
#include "chat/engine/Crypto.h"
#include "chat/engine/SecretPayload.h"

namespace chattest {
namespace {

using lumoro::Crypto;
using lumoro::SecretPayload;

// Random keys and data go through the C++ ciphers, powers and payloads, and the same bytes go as
// hex to a Python helper whose answers must match. A test that needs several answers sends its
// commands as one batch and picks the answers out by the order it sent them. Results small enough
// to state by hand use fixed bytes instead. Refusals are checked one cause at a time, from an
// input that is otherwise valid.
TEST(CryptoTest, IgeEqualsTheReferenceBothWays) {
    struct Case {
        Bytes key, iv, data, encrypted;
    };
    std::vector<Case> cases;
    std::vector<Command> commands;
    for (size_t blocks : {1u, 4u, 13u}) {
        Case one{Crypto::randomBytes(32), Crypto::randomBytes(32), Crypto::randomBytes(16 * blocks), {}};
        one.encrypted = Crypto::aesEncrypt(one.data, one.key, one.iv).value();
        commands.push_back({"ige", "enc", hexOf(one.key), hexOf(one.iv), hexOf(one.data)});
        // The reference decrypts the plain data, not our ciphertext: any whole blocks can be
        // decrypted, so this direction is checked without leaning on our own encryption.
        commands.push_back({"ige", "dec", hexOf(one.key), hexOf(one.iv), hexOf(one.data)});
        cases.push_back(std::move(one));
    }
    const auto answers = python(commands);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& one = cases[i];
        // Each case pushed two commands, so case i owns answers 2i and 2i + 1; the third case
        // reads answers 4 and 5.
        EXPECT_EQ(Answer{hexOf(one.encrypted)}, answers[2 * i]);
        EXPECT_EQ(Answer{hexOf(*Crypto::aesDecrypt(one.data, one.key, one.iv))}, answers[2 * i + 1]);
        EXPECT_EQ(Crypto::aesDecrypt(one.encrypted, one.key, one.iv), one.data);
    }
}

TEST(CryptoTest, ConsecutivePartsChainAsOneRun) {
    const Bytes key = Crypto::randomBytes(32), start = Crypto::randomBytes(32);
    const Bytes whole = Crypto::randomBytes(3 * 64);
    // The vector is a copy because each call below rewrites it, while the untouched start is
    // needed again for the reference run and for decryption.
    Bytes vector = start, chained;
    for (int part = 0; part < 3; ++part) {
        // Each part is 64 bytes, four whole AES blocks; part 1 covers bytes 64 to 127. A part that
        // ended inside a block would be refused.
        Bytes chunk(whole.begin() + part * 64, whole.begin() + (part + 1) * 64);
        ASSERT_TRUE(Crypto::aesEncryptModify(chunk, key, vector, true));
        chained.insert(chained.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(hexOf(chained), pythonLine({"ige", "enc", hexOf(key), hexOf(start), hexOf(whole)}));
    EXPECT_NE(vector, start) << "the vector moves on";

    // Decryption has to begin from the first vector, not from the one the encryption left behind,
    // and here takes all 192 bytes in one call.
    Bytes back = chained, decryptVector = start;
    ASSERT_TRUE(Crypto::aesEncryptModify(back, key, decryptVector, false));
    EXPECT_EQ(back, whole);
}

TEST(CryptoTest, RefusesWhatIsNotWholeBlocksOrAWrongKey) {
    Bytes vector(32, 1), data(20, 2);
    // 20 bytes are not a multiple of 16, and in the next line the data is one whole block but the
    // key is a byte short of 32.
    EXPECT_FALSE(Crypto::aesEncrypt(data, Bytes(32), vector));
    EXPECT_FALSE(Crypto::aesEncrypt(Bytes(16), Bytes(31), vector));
    EXPECT_FALSE(Crypto::aesEncryptModify(data, Bytes(32), vector, true));
    // A refused call in place must leave both buffers as they were, so a caller can still use its
    // data and its vector.
    EXPECT_EQ(data, Bytes(20, 2));
    EXPECT_EQ(vector, Bytes(32, 1));
}

TEST(CryptoTest, TheSchemeMatchesTheReferenceAndPadsTwentyBytesToThirtyTwo) {
    const Bytes authKey = Crypto::randomBytes(256), msgKey = Crypto::randomBytes(16);
    auto scheme = Crypto::schemeKey(0, authKey, msgKey);
    ASSERT_TRUE(scheme);
    EXPECT_EQ(python({"scheme", hexOf(authKey), hexOf(msgKey)}),
              (std::vector<std::string>{hexOf(scheme->key), hexOf(scheme->iv)}));

    const Bytes twenty = Crypto::randomBytes(20);
    // 20 bytes are filled up to the next multiple of 16, which is 32.
    auto encrypted = Crypto::encrypt(0, twenty, authKey, msgKey, true);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(encrypted->size(), 32u);
    auto decrypted = Crypto::encrypt(0, *encrypted, authKey, msgKey, false);
    ASSERT_TRUE(decrypted);
    ASSERT_EQ(decrypted->size(), 32u);
    // Decryption returns the 12 fill bytes too, so only the first 20 are compared; the true length
    // has to come from elsewhere.
    EXPECT_EQ(Bytes(decrypted->begin(), decrypted->begin() + 20), twenty);
    EXPECT_FALSE(Crypto::schemeKey(0, Bytes(127), msgKey)) << "the scheme reads 128 bytes";
}

TEST(CryptoTest, PowersDigestsAndFingerprints) {
    // 2 to the power 10 is 1024, and modulo 1000 (0x03e8) that leaves 24, or 0x18, returned as a
    // single byte without leading zeros.
    EXPECT_EQ(Crypto::exp(Bytes{0x02}, Bytes{0x0a}, Bytes{0x03, 0xe8}), Bytes{0x18});
    EXPECT_FALSE(Crypto::exp(Bytes{0x02}, Bytes{0x0a}, Bytes{}));
    // A modulus whose bytes are all zero is refused just like an empty one, as there is no
    // remainder by zero.
    EXPECT_FALSE(Crypto::exp(Bytes{0x02}, Bytes{0x0a}, Bytes{0x00, 0x00}));
    const Bytes base = Crypto::randomBytes(256), power = Crypto::randomBytes(256), modulus = Crypto::randomBytes(256);
    EXPECT_EQ(hexOf(*Crypto::exp(base, power, modulus)), pythonLine({"pow", hexOf(base), hexOf(power), hexOf(modulus)}));

    // The digest of a list of pieces equals the digest of the pieces joined, so where the data is
    // split does not matter.
    EXPECT_EQ(Crypto::shaL1({textBytes("ab"), textBytes("c")}), Crypto::sha1(textBytes("abc")));
    EXPECT_EQ(hexOf(Crypto::sha1(textBytes("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The result is as long as the first operand: 1 ^ 0xff is 0xfe, 2 ^ 0xff is 0xfd, and the
    // bytes past the shorter operand stay 3 and 4.
    EXPECT_EQ(Crypto::xorAB(Bytes{1, 2, 3, 4}, Bytes{0xff, 0xff}), (Bytes{0xfe, 0xfd, 3, 4}));

    const Bytes key = Crypto::randomBytes(32), iv = Crypto::randomBytes(32);
    Bytes joined = key;
    joined.insert(joined.end(), iv.begin(), iv.end());
    const Bytes digest = Crypto::md5(joined);
    // The first eight digest bytes fold into four by xor, with the lowest byte first. Each is cast
    // to unsigned before its shift, so a high bit in the top byte does not overflow a signed int.
    const uint32_t expected = uint32_t(digest[0] ^ digest[4]) | uint32_t(digest[1] ^ digest[5]) << 8 |
                              uint32_t(digest[2] ^ digest[6]) << 16 | uint32_t(digest[3] ^ digest[7]) << 24;
    EXPECT_EQ(static_cast<uint32_t>(Crypto::fileKeyFingerprint(key, iv)), expected);
}

TEST(SecretPayloadTest, TheReferenceOpensOursAndWeOpenTheReferences) {
    const Bytes key = Crypto::randomBytes(256), blob = Crypto::randomBytes(45);
    auto ours = SecretPayload::seal(key, blob);
    ASSERT_TRUE(ours);
    // The header is 24 bytes, an 8-byte fingerprint and a 16-byte message key. The 4-byte length
    // word and the 45 bytes of blob make 49, filled up to 64.
    EXPECT_EQ(ours->size(), 24u + 64u);
    const auto answers = python({{"open", hexOf(key), hexOf(*ours)}, {"seal", hexOf(key), hexOf(blob)}});
    EXPECT_EQ(answers[0], Answer{hexOf(blob)});

    auto opened = SecretPayload::open(key, bytesOf(answers[1].at(0)));
    ASSERT_TRUE(opened);
    // An opened payload still starts with its length word, so the blob begins at offset 4.
    EXPECT_EQ(Bytes(opened->begin() + 4, opened->end()), blob);
    EXPECT_EQ(opened->size(), 4 + blob.size()) << "the fill is cut off";
}

TEST(SecretPayloadTest, OneFlippedBitOrALengthPastTheEndIsDropped) {
    // 44 bytes and the length word fill three blocks: every block is data, so
    // any flip scrambles bytes the message key covers (a flip in fill alone
    // is not detected by this scheme, and need not be).
    const Bytes key = Crypto::randomBytes(256), blob = Crypto::randomBytes(44);
    // The extra argument makes the helper seal a payload that states a length of 100, although
    // only 44 bytes follow the length word.
    const auto answers = python({{"seal", hexOf(key), hexOf(blob)}, {"seal", hexOf(key), hexOf(blob), "100"}});
    const Bytes payload = bytesOf(answers[0].at(0)), tooLong = bytesOf(answers[1].at(0));
    // The undamaged payload must open first, otherwise the refusals below would prove nothing.
    ASSERT_TRUE(SecretPayload::open(key, payload));
    struct Flip {
        const char* where;
        size_t at;
    };
    // The payload is 24 + 48 = 72 bytes. Offset 3 lies in the fingerprint, 15 in the message key,
    // 64 in the last cipher block, and 71 is the final byte.
    for (const Flip& flip : {Flip{"fingerprint", 3}, Flip{"message key", 8 + 7}, Flip{"ciphertext", 24 + 40},
                             Flip{"last block", payload.size() - 1}}) {
        Bytes damaged = payload;
        damaged[flip.at] ^= 0x10;
        EXPECT_FALSE(SecretPayload::open(key, damaged)) << flip.where;
    }
    EXPECT_FALSE(SecretPayload::open(key, tooLong)) << "a length past the end";
    // 23 bytes are one short of the header, so the length must be checked before any header field
    // is read.
    EXPECT_FALSE(SecretPayload::open(key, Bytes(payload.begin(), payload.begin() + 23)));
    EXPECT_FALSE(SecretPayload::open(key, Bytes(payload.begin(), payload.end() - 1))) << "not whole blocks";
    EXPECT_FALSE(SecretPayload::open(key, Bytes(payload.begin(), payload.begin() + 24))) << "no block at all";
    EXPECT_FALSE(SecretPayload::open(Crypto::randomBytes(256), payload)) << "another key";
}

}  // namespace
}  // namespace chattest
