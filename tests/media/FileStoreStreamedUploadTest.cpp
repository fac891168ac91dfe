// Documents uploaded from their own path: read from disk in pieces and
// sealed on the way, the bytes at the store the same as a whole-buffer
// encryption would give, and a large file sent without ever being held.

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FileStoreFixture.h"

using lumoro::FileStoreError;
using media_test::FileStoreFixture;
using media_test::Outcome;

namespace fs = std::filesystem;

namespace {

constexpr const char* kAliceFolder = "d678917696f5727973cdc909685787e4";  // MD5 of "vorlam1001kestun"
constexpr int kDocumentKind = 13;

// A figure of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long statusKilobytes(const std::string& field) {
    // Linux gives lines such as "VmRSS:   1234 kB". The colon in the search keeps a longer field
    // name from matching, and stol skips the blanks and stops before the unit. A field that is not
    // found gives -1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Lets the peak resident size start again from the present one.
bool resetPeakMemory() {
    // Writing 5 to this file makes Linux set the peak resident size back to the present one. The
    // flush comes before the state is read, since a refused write shows only once the buffer has
    // gone out.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Writes the high half of each byte first, in lower case: 0xAF gives 10 and 15, so "af".
std::string digestHex(const unsigned char* bytes, unsigned int length) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// The SHA-256 of the file's AES-128-CBC encryption, worked out with OpenSSL
// alone, a piece at a time.
std::string sealedDigest(const fs::path& file, const std::string& key) {
    const std::string iv = "wembrotuvqhegpyx";  // the store's fixed vector
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_EncryptInit_ex(cipher.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
    std::ifstream in(file, std::ios::binary);
    std::vector<char> plain(1 << 20);
    // An update may give out a block held back from the call before, so the output needs room for
    // one more block than the input.
    std::vector<unsigned char> sealed(plain.size() + 16);
    int written = 0;
    while (in) {
        in.read(plain.data(), static_cast<std::streamsize>(plain.size()));
        const auto got = static_cast<int>(in.gcount());
        // A last short piece is still used, since its count is above zero. When the size is an
        // exact multiple of the piece, one more read gets nothing and ends the loop here.
        if (got <= 0) break;
        EVP_EncryptUpdate(cipher.get(), sealed.data(), &written, reinterpret_cast<unsigned char*>(plain.data()), got);
        EVP_DigestUpdate(digest.get(), sealed.data(), static_cast<size_t>(written));
    }
    // Gives the padding block, which is a full 16 bytes when the input is a multiple of 16. The
    // buffer can be reused because its earlier content is already in the digest.
    EVP_EncryptFinal_ex(cipher.get(), sealed.data(), &written);
    EVP_DigestUpdate(digest.get(), sealed.data(), static_cast<size_t>(written));
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest.get(), value, &length);
    return digestHex(value, length);
}

}  // namespace

TEST_F(FileStoreFixture, ADocumentFromItsPathArrivesSealedAsTheWholeFileWouldBe) {
    // Around the block size and the pieces the file is read in.
    for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{262143}, size_t{262144},
                        size_t{262145}, size_t{700001}}) {
        // The stored name differs from the source's, which even has a space in it; bucket, key and
        // form must all follow this one.
        const std::string name = "file_" + std::to_string(size) + ".pdf";
        const std::string document = media_test::randomBytes(size);
        const fs::path source = folders.path() / "elsewhere" / ("report " + std::to_string(size) + ".pdf");
        media_test::writeFile(source, document);
        Outcome outcome;
        EXPECT_TRUE(client.uploadlocalFile(name, source, kDocumentKind, "1001", recordInto(outcome)));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; })) << size;
        EXPECT_FALSE(outcome.error) << size;
        const std::string path = std::string("/msgfile/") + kAliceFolder + "/" + name;
        // The fallback "none" is no sealed file, so a missing object fails the comparison. Even
        // the empty document is stored as 16 bytes, a block of padding alone.
        EXPECT_EQ(organisation.storedFile(path).value_or("none"), encrypted(document, name, "1001")) << size;
        const auto posts = service.requestsTo("POST", path);
        ASSERT_EQ(posts.size(), 1u) << size;
        const auto& part = posts[0].files.at("myfile");
        EXPECT_EQ(part.filename, name);
        EXPECT_EQ(part.contentType, "file/file");
        EXPECT_EQ(media_test::readFile(source), document) << "the source is left as it was";
    }
}

TEST_F(FileStoreFixture, ADocumentThatCannotBeReadOrNamedIsRefusedUnsent) {
    // A plain open of a pipe for reading blocks until a writer comes, and none does here. The
    // client has to notice that the source is no regular file instead of waiting on it.
    const fs::path fifo = folders.path() / "pipe.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A missing file, a folder and a pipe are all unreadable. The last case has both a bad name
    // and a bad source, and the name's error is the one reported.
    const struct {
        std::string name;
        fs::path source;
        const char* domain;
    } cases[] = {
        {"file_gone.pdf", folders.path() / "gone.pdf", FileStoreError::kUnreadable},
        {"file_folder.pdf", folders.path(), FileStoreError::kUnreadable},
        {"file_pipe.pdf", fifo, FileStoreError::kUnreadable},
        {"../file_up.pdf", fifo, FileStoreError::kBadName},
    };
    for (const auto& test : cases) {
        Outcome outcome;
        client.uploadlocalFile(test.name, test.source, kDocumentKind, "1001", recordInto(outcome));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; })) << test.name;
        ASSERT_TRUE(outcome.error) << test.name;
        EXPECT_EQ(outcome.error->domain, test.domain) << test.name;
    }
    // Counted over all the cases together: each was refused before any request went out.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(FileStoreFixture, ALargeSparseDocumentGoesOutInPiecesWithBoundedMemoryAndArrivesIntact) {
    // 128 MiB is 134217728 bytes, a multiple of 16, which matters for the padding below.
    constexpr off_t kSize = off_t{128} << 20;
    const std::string name = "file_large.bin";
    const fs::path source = folders.path() / "large.bin";
    {
        // Lengthening the file with ftruncate stores no data; the unwritten parts read as zeros.
        // The marks stand at the start, at an odd offset past the middle and close to the end, so
        // a lost or swapped piece around them changes the digest.
        const int fd = ::open(source.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, kSize), 0);  // sparse, with a few marks
        for (off_t at : {off_t{0}, kSize / 2 + 7, kSize - 5})
            ASSERT_EQ(::pwrite(fd, "mark", 4, at), 4);
        ::close(fd);
    }
    // Worked out before the peak is reset, so that the memory used here is not counted against the
    // upload.
    const std::string expected = sealedDigest(source, lumoro::qorbUtils::fileKey(name, "1001"));

    ASSERT_TRUE(resetPeakMemory());
    // Taken after the reset, so the difference to the later peak is what the sending added.
    const long before = statusKilobytes("VmRSS");
    Outcome outcome;
    client.uploadlocalFile(name, source, kDocumentKind, "1001", recordInto(outcome));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    // Read before the stored request is looked at, as those copies would raise the peak as well.
    const long grown = statusKilobytes("VmHWM") - before;
    EXPECT_FALSE(outcome.error);

    const auto posts = service.requestsTo("POST", std::string("/msgfile/") + kAliceFolder + "/" + name);
    ASSERT_EQ(posts.size(), 1u);
    const auto& part = posts[0].files.at("myfile");
    // A whole number of blocks still gets a full block of padding: 134217728 + 16 = 134217744
    // bytes.
    EXPECT_EQ(part.size, static_cast<uint64_t>(kSize) + 16) << "the padding block";
    // Digests are compared, which spares the test a second copy of the large content.
    EXPECT_EQ(part.sha256, expected);
    // The document is 128 MiB; held whole it would be twice over (plain and sealed).
    EXPECT_LT(grown, 64 * 1024) << "kilobytes the process grew by while sending";
}
