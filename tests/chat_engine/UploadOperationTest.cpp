// Upload operations over a real chat store file: part sizes and requests
// through a test transport, the files table's shortcut, cancelling, and the
// failures (no transport, bad files) that free the upload queue at once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "CachesOverStore.h"
#include "chat/engine/QueueManager.h"
#include "chat/engine/SecretChatCrypto.h"
#include "chat/engine/UploadQueueAccountPhotos.h"
#include "chat/engine/UploadOperation.h"
#include "foundation/FileUtils.h"
#include "platform/core/DispatchQueue.h"

namespace chattest {
namespace {

// Records every part request; takes each one (from another thread) unless told to hold them.
class RecordingTransport : public UploadPartTransport {
public:
    // With false the `done` callback is dropped, so an upload stays with its parts in flight until
    // it is cancelled.
    explicit RecordingTransport(bool takeParts) : takeParts_(takeParts) {}
    void sendPart(const std::shared_ptr<TLApiObject>& request, std::function<void(bool)> done) override {
        {
            // The lock ends with this block, so `done` is handed on with the mutex free. Requests
            // may be recorded on one thread while the test reads them through `sent` on another.
            std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        // The answer is given on the global queue, not inside this call, so the upload has to cope
        // with a part being taken on a thread other than the one that sent it.
        if (takeParts_) plat::DispatchQueue::global()->async([done] { done(true); });
    }
    // Returns a copy, so a test can walk the list while further parts are still being recorded.
    std::vector<std::shared_ptr<TLApiObject>> sent() {
        std::lock_guard lock(mutex);
        return requests;
    }
    std::mutex mutex;
    std::vector<std::shared_ptr<TLApiObject>> requests;

private:
    bool takeParts_;
};

// What an upload reported, on the main queue.
struct Reports {
    int started = 0;
    int cancelled = 0;
    int failed = 0;
    std::shared_ptr<TLObject> completed;
    // The handlers keep a bare pointer to this object, so it has to outlive them. Tests therefore
    // pump until the upload has reported its end before the Reports leaves scope.
    void attach(UploadOperation& upload) {
        upload.setUploadStarted([this](UploadOperation&, const std::optional<Bytes>&) { ++started; });
        upload.setUploadCancelled([this](UploadOperation&) { ++cancelled; });
        upload.setUploadFailed([this](UploadOperation&) { ++failed; });
        upload.setUploadComplete([this](UploadOperation&, const std::shared_ptr<TLObject>& file) { completed = file; });
    }
};

class UploadOperationTest : public CachesOverStore {
protected:
    void TearDown() override {
        // The transport is shared by the whole process. Clearing it here is what lets a test that
        // sets none run without one, whatever ran before it.
        QueueManager::setTransport(nullptr);
        CachesOverStore::TearDown();
    }
    // Makes a file of exactly `size` bytes in the temporary folder. The sparse form only sets the
    // length, so a 400 MB or 2 GB file costs hardly any disk space or time, and its contents read
    // as zeros.
    std::string fileOf(const std::string& name, uint64_t size, bool sparse = false) {
        const auto path = folder / name;
        if (sparse) {
            testsupport::runCommand("truncate -s " + std::to_string(size) + " '" + path.string() + "'");
        } else {
            std::ofstream out(path, std::ios::binary);
            // Byte i holds i * 7 modulo 256, so byte 37 is 259 - 256 = 3. The contents can be made
            // again from the position alone.
            for (uint64_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7));
        }
        return path.string();
    }
    // The caller must keep the returned operation for as long as it wants to look at its state.
    std::shared_ptr<UploadOperation> upload(const std::string& path, Reports& reports, int32_t type = 1) {
        auto operation = std::make_shared<UploadOperation>();
        // Attached before `ready`, because a refused file has already failed by the time `ready`
        // returns and its report must find the handlers in place.
        reports.attach(*operation);
        operation->setFilePath(path);
        operation->ready(type);
        return operation;
    }
    testsupport::TempDir folder;
};

TEST_F(UploadOperationTest, PartSizesFollowTheTotalSize) {
    struct Case {
        int32_t total, partSize, parts;
    };
    // The part size doubles to keep the count below 3000. 393084928 is exactly 2999 parts of
    // 131072; one byte more would need 3000, so the size becomes 262144 and the count 1500. The
    // largest total, 2147483647, needs 1048576 bytes a part, which gives 2048 parts.
    for (const Case& c : {Case{300000, 131072, 3}, Case{1000000, 131072, 8}, Case{419430400, 262144, 1600},
                          Case{393084928, 131072, 2999}, Case{393084929, 262144, 1500}, Case{2147483647, 1048576, 2048}}) {
        SCOPED_TRACE(c.total);
        const int32_t size = UploadOperation::partSizeFor(c.total);
        EXPECT_EQ(size, c.partSize);
        // Rounds up, so a short last part counts as a part. The sum is done in 64 bits because
        // 2147483647 + 1048575 does not fit in an int32_t.
        EXPECT_EQ((int64_t{c.total} + size - 1) / size, c.parts);
    }
}

TEST_F(UploadOperationTest, ChunkSizesTheServiceTakes) {
    // Being a multiple of 1024 is not enough: 3072 is one and is refused. 524288 is refused
    // although it is twice an accepted length, and zero is refused too.
    for (auto [length, taken] : {std::pair{1024, true}, std::pair{262144, true}, std::pair{524288, false},
                                 std::pair{1000, false}, std::pair{3072, false}, std::pair{0, false}}) {
        EXPECT_EQ(UploadOperation::checkChunkSize(length), taken) << length;
    }
}

TEST_F(UploadOperationTest, AFileGoesInPartsReadByPositionAndCompletesAsAnInputFile) {
    auto transport = std::make_shared<RecordingTransport>(true);
    QueueManager::setTransport(transport);
    Reports reports;
    const auto path = fileOf("three.bin", 300000);
    auto operation = upload(path, reports);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reports.completed != nullptr; }, 30));
    EXPECT_EQ(operation->uploadState(), UploadOperation::kDone);
    EXPECT_EQ(reports.started, 1);
    auto sent = transport->sent();
    ASSERT_EQ(sent.size(), 3u);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function named `whole`.
    const Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<size_t> lengths;
    size_t offset = 0;
    for (const auto& request : sent) {
        auto part = std::dynamic_pointer_cast<TLAPI_upload_saveFilePart>(request);
        ASSERT_TRUE(part) << "a small file uses the small request";
        EXPECT_EQ(part->file_id, operation->identify());
        // `lengths` holds one entry for each part already checked, so its size is the index
        // expected next. Requests must therefore have been recorded in part order, counting from
        // zero.
        EXPECT_EQ(part->file_part, static_cast<int32_t>(lengths.size()));
        // Compares the part with the file at the sum of the earlier lengths, so a gap, an overlap
        // or a part read from the wrong position shows up here.
        EXPECT_TRUE(std::equal(part->bytes.begin(), part->bytes.end(), whole.begin() + offset));
        offset += part->bytes.size();
        lengths.push_back(part->bytes.size());
    }
    // 300000 - 2 * 131072 = 37856, so the last part carries only what is left and is not padded.
    EXPECT_EQ(lengths, (std::vector<size_t>{131072, 131072, 37856}));
    auto file = std::dynamic_pointer_cast<TL_inputFile>(reports.completed);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parts, 3);
    EXPECT_EQ(file->name, "three.bin");
}

TEST_F(UploadOperationTest, AFileOverTenMegabytesUsesTheBigRequestWithItsPartCount) {
    // Nothing is answered, so each upload stops after its first parts and the 400 MB file is never
    // read through.
    auto transport = std::make_shared<RecordingTransport>(false);
    QueueManager::setTransport(transport);
    struct Case {
        uint64_t size;
        bool big;
        int32_t parts;
    };
    // 10485760 is exactly 80 parts of 131072 and still takes the small request. One byte more
    // switches to the big request and adds an 81st part.
    for (const Case& c : {Case{10485760, false, 80}, Case{10485761, true, 81}, Case{419430400, true, 1600}}) {
        SCOPED_TRACE(c.size);
        // The cases share one transport, so each counts from the requests that were there before
        // it.
        const size_t before = transport->sent().size();
        Reports reports;
        auto operation = upload(fileOf("sparse" + std::to_string(c.size), c.size, true), reports);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return transport->sent().size() == before + 3; }, 30))
            << "three parts in flight";
        auto first = transport->sent()[before];
        if (c.big) {
            auto part = std::dynamic_pointer_cast<TLAPI_upload_saveBigFilePart>(first);
            ASSERT_TRUE(part);
            EXPECT_EQ(part->file_total_parts, c.parts);
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<TLAPI_upload_saveFilePart>(first));
        }
        EXPECT_EQ(operation->total_parts(), c.parts);
        // A held upload ends by cancelling, which frees the queue for the next one.
        operation->cancel();
        // Waiting for the report matters beyond the check: `reports` dies at the end of this pass,
        // and the next case needs the queue free.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return reports.cancelled == 1; }, 30));
        EXPECT_TRUE(operation->isCancelled());
        EXPECT_TRUE(operation->isFinished());
    }
}

TEST_F(UploadOperationTest, AFileInTheFilesTableCompletesAtOnceWithItsRecord) {
    const auto path = fileOf("known.jpg", 5000);
    auto record = chatstoretest::photoMedia()->photo;
    // The table is keyed by the MD5 of the file's contents, so the upload can find the record from
    // the file alone.
    store->setFileInfo(record, FileUtils::fileMD5(path));
    // The write has to be finished before the upload looks the file up, otherwise it would find
    // nothing and take the ordinary path.
    waitForQueue();
    Reports reports;
    // No transport is set in this test, so the upload can complete only through the record in the
    // table.
    auto operation = upload(path, reports, 0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reports.completed != nullptr; }, 30));
    EXPECT_EQ(operation->uploadState(), UploadOperation::kDone);
    EXPECT_EQ(reports.started, 0);
    // Completion hands over the stored photo itself, not a TL_inputFile as after a real transfer.
    // It is compared by id, since the object read back need not be the one that was saved.
    auto found = std::dynamic_pointer_cast<SVPhoto>(reports.completed);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->n_id, record->n_id);
}

TEST_F(UploadOperationTest, WithoutATransportAnUploadFailsAtOnceAndTheNextOneRuns) {
    Reports first, second;
    auto one = upload(fileOf("one.bin", 2000), first);
    auto two = upload(fileOf("two.bin", 3000), second);
    // Both failures are awaited together: if the first upload kept its place in the queue, the
    // second would never start and this would time out.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return first.failed == 1 && second.failed == 1; }, 30));
    EXPECT_EQ(one->uploadState(), UploadOperation::kFailed);
    EXPECT_EQ(two->uploadState(), UploadOperation::kFailed);
    EXPECT_EQ(second.started, 1) << "the second upload started: the first did not hold the queue";
}

TEST_F(UploadOperationTest, MissingFoldersAndHugeFilesAreRefused) {
    std::filesystem::create_directory(folder / "a folder");
    // The huge file is 2147483648 bytes, one more than an int32_t can hold. The empty string
    // stands for a path that was never chosen.
    for (const std::string& path : {(folder / "missing.bin").string(), (folder / "a folder").string(),
                                    fileOf("huge.bin", 2147483648ull, true), std::string()}) {
        SCOPED_TRACE(path);
        Reports reports;
        auto operation = upload(path, reports);
        // Checked before any pumping: the refusal is settled by the time `ready` returns, and only
        // the report is waited for.
        EXPECT_EQ(operation->uploadState(), UploadOperation::kFailed);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return reports.failed == 1; }, 30));
        EXPECT_EQ(reports.started, 0) << "never queued";
    }
}

TEST_F(UploadOperationTest, AnEncryptedUploadWithoutTheCryptoFailsAndTheKeyFingerprintFollowsKeyAndVector) {
    // This transport takes every part, so the failure below cannot come from a missing transport.
    QueueManager::setTransport(std::make_shared<RecordingTransport>(true));
    // The engine's start installs the cipher; this upload runs without one.
    const auto installed = SecretChatCrypto::current();
    SecretChatCrypto::install(nullptr);
    // The cipher is shared by the process. Putting it back in a destructor also covers the early
    // return of a failed ASSERT, so later tests find it installed again.
    struct Restore {
        std::shared_ptr<SecretChatCrypto> crypto;
        ~Restore() { SecretChatCrypto::install(crypto); }
    } restore{installed};
    Reports reports;
    auto operation = std::make_shared<UploadOperation>();
    reports.attach(*operation);
    operation->setFilePath(fileOf("secret.bin", 100));
    const Bytes key(32, 0x11), iv(32, 0x22);
    operation->encryptedready(1, key, iv);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reports.failed == 1; }, 30));
    EXPECT_TRUE(operation->isEncrypted());
    // Hashes the 32 key bytes followed by the 32 vector bytes with an outside tool, independently
    // of the engine. 0x11 and 0x22 pass through the quoted printf unchanged. The cut keeps 16 hex
    // digits, the first 8 bytes of the digest.
    const std::string digest = testsupport::runCommand("printf '" + std::string(32, '\x11') + std::string(32, '\x22') +
                                                       "' | md5sum | cut -c1-16").output;
    // Reading hex text puts the first digest byte highest, while the fingerprint takes each word
    // with its first byte lowest. Digits 01020304 parse as 0x01020304 and swap to 0x04030201; the
    // two swapped words are then combined by XOR.
    uint32_t low = std::stoul(digest.substr(0, 8), nullptr, 16), high = std::stoul(digest.substr(8, 8), nullptr, 16);
    auto swap = [](uint32_t v) { return __builtin_bswap32(v); };
    EXPECT_EQ(static_cast<uint32_t>(operation->fingerprint()), swap(low) ^ swap(high));
}

TEST_F(UploadOperationTest, TheAccountPictureGoesFromMemoryThroughTheQueueWithItsProgress) {
    auto transport = std::make_shared<RecordingTransport>(true);
    QueueManager::setTransport(transport);
    std::vector<double> fractions;
    UploadQueueAccountPhotos uploads;
    // No path is given, so the bytes themselves are the source of the upload.
    uploads.upload(std::nullopt, Bytes(200000, 0x5a), 0, [&](double fraction) { fractions.push_back(fraction); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !fractions.empty() && fractions.back() == 1.0; }, 30));
    // 200000 bytes make two parts, and progress is reported once for each, the last time with 1.0.
    EXPECT_EQ(fractions.size(), 2u);
    ASSERT_EQ(transport->sent().size(), 2u);
    auto last = std::dynamic_pointer_cast<TLAPI_upload_saveFilePart>(transport->sent()[1]);
    ASSERT_TRUE(last);
    // The second part is the remainder, 68928 bytes.
    EXPECT_EQ(last->bytes.size(), 200000u - 131072u);
}

}  // namespace
}  // namespace chattest
