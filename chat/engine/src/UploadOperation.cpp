/*
 * Uploads a file or a block of bytes in parts, encrypting them if asked. ready() or
 * encryptedready() measures and hashes the source and hands the upload to QueueManager; start()
 * then reuses a stored result for the same hash, or launches the first parts on the stage queue
 * and blocks until the upload ends. Each answer reaches partSent(), which launches a later part or
 * builds the final file object. mutex_ guards the callbacks, the source and the record of parts,
 * while reports to the owner run on the main queue.
 */
#include "chat/engine/UploadOperation.h"

#include <openssl/evp.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/QueueManager.h"
#include "chat/engine/SecretChatCrypto.h"
#include "foundation/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

// A part size has to divide this evenly: 262144 fits four times, while 3072 leaves 1024 over and
// is refused.
constexpr int32_t kWholePartsSize = 1048576;

// Gives an empty result if the digest fails, so callers check the size before indexing. The buffer
// starts at OpenSSL's largest digest size and is cut to the length written.
Bytes md5(const Bytes& data) {
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) return {};
    digest.resize(length);
    return digest;
}

// Random bytes up to the next multiple of 16.
void padTo16(Bytes& data) {
    while (data.size() % 16 != 0) {
        const int64_t value = rand_long();
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        // Takes no more than is missing: 20 bytes get 8 and then 4 to reach 32. Data already at a
        // multiple of 16 gets nothing.
        const size_t take = std::min<size_t>(sizeof value, 16 - data.size() % 16);
        data.insert(data.end(), raw, raw + take);
    }
}

}  // namespace

// The random id goes into each part request and into the final file object, which ties them
// together.
UploadOperation::UploadOperation() : identify_(rand_long()) {}

UploadOperation::~UploadOperation() = default;

// --- Set-up -----------------------------------------------------------------

void UploadOperation::setFilePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    filePath_ = path;
    // Replaces any name set earlier, so a name of the caller's own has to be set after the path.
    fileName_ = std::filesystem::path(path).filename().string();
}
std::string UploadOperation::filePath() const {
    std::lock_guard lock(mutex_);
    return filePath_;
}
void UploadOperation::setFileData(std::optional<Bytes> data) {
    std::lock_guard lock(mutex_);
    // When bytes are set they win over the path, both in ready() and when parts are read.
    fileData_ = std::move(data);
}
void UploadOperation::setFileName(const std::string& name) {
    std::lock_guard lock(mutex_);
    fileName_ = name;
}
std::string UploadOperation::fileName() const {
    std::lock_guard lock(mutex_);
    return fileName_;
}
void UploadOperation::setUploadStarted(Started block) {
    std::lock_guard lock(mutex_);
    // A report fetches its callback when it runs on the main queue, so one replaced before then is
    // not called.
    uploadStarted_ = std::move(block);
}
void UploadOperation::setUploadComplete(Complete block) {
    std::lock_guard lock(mutex_);
    uploadComplete_ = std::move(block);
}
void UploadOperation::setUploadCancelled(Cancelled block) {
    std::lock_guard lock(mutex_);
    uploadCancelled_ = std::move(block);
}
void UploadOperation::setUploadFailed(Failed block) {
    std::lock_guard lock(mutex_);
    uploadFailed_ = std::move(block);
}
void UploadOperation::setUploadProgress(Progress block) {
    std::lock_guard lock(mutex_);
    uploadProgress_ = std::move(block);
}

std::string UploadOperation::fileMD5Hash() const {
    std::lock_guard lock(mutex_);
    return fileMD5Hash_;
}
Bytes UploadOperation::aes_iv() const {
    std::lock_guard lock(mutex_);
    return aes_iv_;
}
// Parts are encrypted in ascending order, so every index up to this one is done; start() resets it
// to -1.
int32_t UploadOperation::maxEncryptedPart() const {
    std::lock_guard lock(mutex_);
    return maxEncryptedPart_;
}

void UploadOperation::setState(int32_t state) { state_.store(state); }

bool UploadOperation::isFinished() const {
    const int32_t state = uploadState();
    return state == kDone || state == kFailed || state == kCancelled;
}

// --- Readying ---------------------------------------------------------------

void UploadOperation::ready(int32_t uploadType) {
    uploadType_ = uploadType;
    std::optional<Bytes> data;
    std::string path;
    {
        std::lock_guard lock(mutex_);
        // A name set by the caller is kept; only an empty one is taken from the path.
        if (fileName_.empty()) fileName_ = std::filesystem::path(filePath_).filename().string();
        data = fileData_;
        path = filePath_;
    }
    // Sizes are held in int32_t, so 2147483647 bytes is the largest source accepted.
    constexpr uint64_t kLimit = std::numeric_limits<int32_t>::max();
    std::string hash;
    if (data) {
        if (data->size() > kLimit) return fail("the data is 2 GiB or more");
        total_size_ = static_cast<int32_t>(data->size());
        hash = FileUtils::dataMD5(*data);
    } else {
        std::error_code error;
        const auto status = std::filesystem::status(path, error);
        if (path.empty() || error || !std::filesystem::exists(status)) return fail("the file is missing");
        if (!std::filesystem::is_regular_file(status)) return fail("the path is not a plain file");
        const auto size = std::filesystem::file_size(path, error);
        if (error) return fail("the file cannot be measured");
        if (size > kLimit) return fail("the file is 2 GiB or more");
        if (!std::ifstream(path, std::ios::binary).is_open()) return fail("the file cannot be read");
        total_size_ = static_cast<int32_t>(size);
        // Hashing reads the whole file, so it is done without mutex_ held.
        hash = FileUtils::fileMD5(path);
    }
    {
        std::lock_guard lock(mutex_);
        fileMD5Hash_ = std::move(hash);
    }
    push();
}

// Everything about the encryption is set before ready(), because ready() may hand the upload over
// to be started.
void UploadOperation::encryptedready(int32_t uploadType, const Bytes& key, const Bytes& iv) {
    aes_key_ = key;
    {
        std::lock_guard lock(mutex_);
        aes_iv_ = iv;
    }
    Bytes keyAndVector = key;
    keyAndVector.insert(keyAndVector.end(), iv.begin(), iv.end());
    const Bytes digest = md5(keyAndVector);
    if (digest.size() >= 8) {
        uint32_t low = 0, high = 0;
        // Reads two little-endian words from the first 8 digest bytes and XORs them. Bytes 1 to 8
        // give 0x04030201 and 0x08070605, and so 0x0C040404.
        for (int i = 3; i >= 0; --i) {
            low = (low << 8) | digest[i];
            high = (high << 8) | digest[4 + i];
        }
        fingerprint_ = static_cast<int32_t>(low ^ high);
    }
    isEncrypted_ = true;
    ready(uploadType);
}

void UploadOperation::push() {
    // Only a new upload is queued, so one that was cancelled or has already run is not added
    // again.
    if (uploadState() != kNew) return;
    QueueManager::sharedManager().add(shared_from_this());
}

int32_t UploadOperation::partSizeFor(int32_t totalSize) {
    int32_t size = kFirstPartSize;
    // Rounds up, so 10 bytes in parts of 4 make 3 parts. The sum is 64-bit because a size near the
    // int32_t limit would overflow.
    auto partsOf = [totalSize](int32_t part) { return static_cast<int32_t>((int64_t{totalSize} + part - 1) / part); };
    while (partsOf(size) > kMaxParts || kWholePartsSize % size != 0) size += kPartSizeStep;
    return size;
}

bool UploadOperation::checkChunkSize(int32_t length) {
    // Together these tests leave the powers of two from 1024 to 262144; 524288 divides evenly too
    // but is over the limit.
    return length > 0 && length % 1024 == 0 && length <= 524287 && kWholePartsSize % length == 0;
}

// --- Running ----------------------------------------------------------------

void UploadOperation::start() {
    auto self = shared_from_this();
    // An encrypted upload never looks for an earlier result, and saveFileInfo() stores none for
    // it.
    if (!isEncrypted_) {
        auto store = ChatEngine::store();
        auto record = store ? store->fileInfoByPathHash(fileMD5Hash()) : nullptr;
        if (record) {
            // A known hash ends the upload here: no part is sent, and the stored record goes to
            // the completion callback.
            setState(kDone);
            reportOnMain([record](UploadOperation& upload) {
                Complete complete;
                {
                    std::lock_guard lock(upload.mutex_);
                    complete = upload.uploadComplete_;
                }
                // Called after mutex_ is released, since the callback may use getters and setters
                // that lock it. The other reports do the same.
                if (complete) complete(upload, record);
            });
            return;
        }
    }
    if (uploadState() == kCancelled) return;
    {
        std::lock_guard lock(mutex_);
        if (fileName_.empty()) fileName_ = uploadType_ == kPhoto ? "photo.jpg" : "unnamed";
    }
    part_size_ = partSizeFor(total_size_);
    total_parts_ = static_cast<int32_t>((int64_t{total_size_} + part_size_ - 1) / part_size_);
    reportOnMain([](UploadOperation& upload) {
        Started started;
        std::optional<Bytes> data;
        {
            std::lock_guard lock(upload.mutex_);
            started = upload.uploadStarted_;
            data = upload.fileData_;
        }
        if (started) started(upload, data);
    });
    // Has to come before the first parts are launched, as startUploadPart() and partSent() ignore
    // any other state.
    setState(kRunning);

    auto transport = QueueManager::transport();
    if (!transport) return fail("there is no transport for uploads");
    ASQueue::dispatchOnStageQueue([self, transport] {
        {
            std::lock_guard lock(self->mutex_);
            if (!self->fileData_) self->buffer_ = std::make_unique<std::ifstream>(self->filePath_, std::ios::binary);
            self->maxEncryptedPart_ = -1;
            self->encryptedParts_.clear();
            self->partsSent_ = 0;
        }
        // An empty source has no part whose answer could end the upload, so -1 stands for "no
        // part" and leads straight to completion.
        if (self->total_parts_ == 0) return self->partSent(-1, true);
        // Indexes past the last part are ignored by startUploadPart(), so a small file needs no
        // special case.
        for (int32_t part = 0; part < kPartsInFlight; ++part) self->startUploadPart(part, transport);
    });

    std::unique_lock lock(mutex_);
    // Holds the calling thread until finishWait(), reached by success, failure or the cancelling
    // of a running upload. The flag also covers an end that came before this wait.
    ended_.wait(lock, [this] { return waitEnded_; });
    LUM_LOG_DEBUG("upload %lld end", static_cast<long long>(identify_));
}

void UploadOperation::startUploadPart(int32_t part) {
    if (auto transport = QueueManager::transport()) startUploadPart(part, transport);
}

void UploadOperation::startUploadPart(int32_t part, const std::shared_ptr<UploadPartTransport>& transport) {
    if (part < 0 || part >= total_parts_ || uploadState() != kRunning) return;
    std::optional<Bytes> data;
    if (isEncrypted_) {
        data = encryptedPart(part);
    } else {
        data = readDataFromPosition(uint64_t(part) * part_size_, lengthOfReadBytesForPart(part));
    }
    if (!data) return;
    // The transport's callback holds no strong reference, so an answer that arrives after the
    // upload is gone does nothing.
    std::weak_ptr<UploadOperation> weak = weak_from_this();
    transport->sendPart(partRequest(part, std::move(*data)), [weak, part](bool sent) {
        // Answers are moved to the stage queue, so partSent() handles them one at a time with the
        // other part work.
        ASQueue::dispatchOnStageQueue([weak, part, sent] {
            if (auto self = weak.lock()) self->partSent(part, sent);
        });
    });
}

// Encrypts all parts up to the one asked for, in order, and keeps each until it is sent. With 3 in
// flight, an early answer for part 1 asks for part 4: parts 3 and 4 are encrypted, and 3 is then
// found here when part 0 is answered.
std::optional<Bytes> UploadOperation::encryptedPart(int32_t part) {
    std::lock_guard lock(mutex_);
    if (part <= maxEncryptedPart_) {
        auto kept = encryptedParts_.find(part);
        if (kept != encryptedParts_.end()) return kept->second;
    }
    auto crypto = SecretChatCrypto::current();
    for (int32_t next = maxEncryptedPart_ + 1; next <= part; ++next) {
        std::optional<Bytes> plain;
        {
            // readDataFromPosition() locks mutex_ itself, so it is released for the call and taken
            // again for the guard, which unlocks it at the end.
            mutex_.unlock();
            plain = readDataFromPosition(uint64_t(next) * part_size_, lengthOfReadBytesForPart(next));
            mutex_.lock();
        }
        if (!plain) return std::nullopt;
        padTo16(*plain);
        auto encrypted = crypto ? crypto->encryptPart(next, *plain, aes_key_, aes_iv_) : std::nullopt;
        if (!encrypted) {
            // fail() locks mutex_ too, through fileName() and finishWait().
            mutex_.unlock();
            fail(crypto ? "a part could not be encrypted" : "there is no secret-chat crypto for the parts");
            mutex_.lock();
            return std::nullopt;
        }
        encryptedParts_[next] = std::move(*encrypted);
        maxEncryptedPart_ = next;
    }
    return encryptedParts_[part];
}

std::shared_ptr<TLApiObject> UploadOperation::partRequest(int32_t part, Bytes data) const {
    // The same limit picks the final file object in partSent(), and the two must agree. A file of
    // exactly kBigFileSize still counts as small.
    if (total_size_ > kBigFileSize) {
        return TLAPI_upload_saveBigFilePart::create(identify_, part, total_parts_, std::move(data));
    }
    return TLAPI_upload_saveFilePart::create(identify_, part, std::move(data));
}

void UploadOperation::partSent(int32_t part, bool sent) {
    if (uploadState() != kRunning) return;
    // One refused part ends the whole upload; there is no retry here.
    if (!sent) return fail("a part was not taken");
    int32_t done = 0;
    {
        std::lock_guard lock(mutex_);
        // Counts answers rather than indexes, so parts may be answered in any order.
        if (part >= 0) done = ++partsSent_;
        if (part >= 0) encryptedParts_.erase(part);
    }
    if (part >= 0) {
        // The last part may be short: 3 parts of 4 bytes would count 12 for a 10-byte file, so the
        // count is capped at the size.
        const uint64_t bytesDone = std::min<uint64_t>(uint64_t(done) * part_size_, uint64_t(total_size_));
        const uint64_t total = total_size_;
        reportOnMain([bytesDone, total](UploadOperation& upload) {
            Progress progress;
            {
                std::lock_guard lock(upload.mutex_);
                progress = upload.uploadProgress_;
            }
            if (progress) progress(upload, bytesDone, total);
        });
    }
    if (done < total_parts_) {
        if (auto transport = QueueManager::transport()) {
            // Each answer starts the part kPartsInFlight further on, which keeps the number in
            // flight steady. With 3 in flight and 8 parts the chains are 0, 3, 6 and 1, 4, 7 and
            // 2, 5; a step past the end starts nothing.
            startUploadPart(part + kPartsInFlight, transport);
        } else {
            fail("the transport for uploads went away");
        }
        return;
    }
    std::shared_ptr<TLObject> file;
    if (total_size_ > kBigFileSize) {
        file = TL_inputFileBig::create(identify_, total_parts_, fileName());
    } else {
        file = TL_inputFile::create(identify_, total_parts_, fileName(), fileMD5Hash());
    }
    setState(kDone);
    reportOnMain([file](UploadOperation& upload) {
        Complete complete;
        {
            std::lock_guard lock(upload.mutex_);
            complete = upload.uploadComplete_;
        }
        if (complete) complete(upload, file);
    });
    // Frees the stream and kept parts, and releases the thread waiting in start().
    removeAllObjects();
}

std::optional<Bytes> UploadOperation::readDataFromPosition(uint64_t position, uint64_t length) {
    if (plat::isMainThread()) {
        LUM_LOG_ERROR("upload parts are never read on the main thread");
        return std::nullopt;
    }
    std::unique_lock lock(mutex_);
    if (fileData_) {
        // A position at or past the end gives empty bytes, which differs from the null result that
        // stands for an error.
        if (position >= fileData_->size()) return Bytes{};
        const uint64_t take = std::min<uint64_t>(length, fileData_->size() - position);
        return Bytes(fileData_->begin() + position, fileData_->begin() + position + take);
    }
    if (!buffer_ || !buffer_->is_open()) {
        // Unlocked first because fail() takes mutex_ again.
        lock.unlock();
        fail("the file could not be opened");
        return std::nullopt;
    }
    // A short read leaves the eof and fail bits set, and with the fail bit set neither the seek
    // nor the read would work. Seek and read share one lock, as the stream has a single position.
    buffer_->clear();
    buffer_->seekg(static_cast<std::streamoff>(position));
    Bytes bytes(length);
    if (buffer_->good()) buffer_->read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    // Reaching the end of the file sets the fail bit as well, so a failure counts as an error only
    // without eof.
    if (buffer_->bad() || (buffer_->fail() && !buffer_->eof())) {
        lock.unlock();
        fail("a part of the file could not be read");
        return std::nullopt;
    }
    // Drops the unread tail of the buffer after a short read.
    bytes.resize(static_cast<size_t>(buffer_->gcount()));
    return bytes;
}

int32_t UploadOperation::lengthOfReadBytesForPart(int32_t part) const {
    // The last part takes what is left: 10 bytes in parts of 4 leave 2, and 8 bytes leave a full
    // 4.
    if (part == total_parts_ - 1) return total_size_ - (total_parts_ - 1) * part_size_;
    return part_size_;
}

void UploadOperation::cancel() {
    // Read before the state changes, because only a running upload has resources to free and a
    // start() to release.
    const bool running = uploadState() == kRunning;
    setState(kCancelled);
    if (running) {
        auto self = shared_from_this();
        // Goes through the stage queue, where parts are read, and holds a strong reference until
        // the clean-up has run.
        ASQueue::dispatchOnStageQueue([self] { self->removeAllObjects(); });
    }
    reportOnMain([](UploadOperation& upload) {
        Cancelled cancelled;
        {
            std::lock_guard lock(upload.mutex_);
            cancelled = upload.uploadCancelled_;
        }
        if (cancelled) cancelled(upload);
    });
}

void UploadOperation::removeAllObjects() {
    {
        std::lock_guard lock(mutex_);
        buffer_.reset();
        encryptedParts_.clear();
    }
    finishWait();
}

void UploadOperation::saveFileInfo(const std::shared_ptr<TLObject>& fileInfo) {
    if (isEncrypted_ || !fileInfo) return;
    // Stored under the hash that start() looks up, so the same content need not be sent again.
    if (auto store = ChatEngine::store()) store->setFileInfo(fileInfo, fileMD5Hash());
}

void UploadOperation::finishWait() {
    std::lock_guard lock(mutex_);
    // Set under mutex_, so the waiting thread cannot test the flag and then miss the notification.
    waitEnded_ = true;
    ended_.notify_all();
}

// Must be called without mutex_ held. It also releases start(), whichever step failed.
void UploadOperation::fail(const char* why) {
    LUM_LOG_WARN("upload %lld (%s) fails: %s", static_cast<long long>(identify_), fileName().c_str(), why);
    setState(kFailed);
    reportOnMain([](UploadOperation& upload) {
        Failed failed;
        {
            std::lock_guard lock(upload.mutex_);
            failed = upload.uploadFailed_;
        }
        if (failed) failed(upload);
    });
    finishWait();
}

void UploadOperation::reportOnMain(std::function<void(UploadOperation&)> report) {
    // The strong reference keeps the upload alive until the report has run, so the object must be
    // owned by a shared_ptr.
    auto self = shared_from_this();
    plat::dispatchMain([self, report = std::move(report)] { report(*self); });
}

}  // namespace lumoro
