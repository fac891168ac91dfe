#pragma once
// One local file, or one block of data in memory, prepared for upload in
// numbered parts: named, measured and fingerprinted, cut into parts of a
// size the service takes, encrypted for secret chats, and sent part by part
// through the upload transport. Uploads run one at a time on the upload
// queue (QueueManager); parts are read by position on the stage queue, never
// the whole file at once. Reports run on the main queue.
//
// A file already uploaded (a record under its fingerprint in the chat
// store's files table) completes at once with that record. Without a
// transport an upload fails at once (state 3, `uploadFailed`), so one upload
// never holds the queue for the ones behind it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "chat/engine/UploadPartTransport.h"
#include "schema/Schema.h"

namespace lumoro {

class UploadOperation : public std::enable_shared_from_this<UploadOperation> {
public:
    enum State : int32_t { kNew = 0, kRunning = 1, kDone = 2, kFailed = 3, kCancelled = 4 };
    enum Type : int32_t { kPhoto = 0, kDocument = 1, kVideo = 2, kAudio = 3 };
    static constexpr int32_t kFirstPartSize = 131072;
    static constexpr int32_t kPartSizeStep = 32768;
    static constexpr int32_t kMaxParts = 2999;
    static constexpr int32_t kBigFileSize = 10485760;  // larger files use the big-file request
    static constexpr int kPartsInFlight = 3;

    using Started = std::function<void(UploadOperation&, const std::optional<Bytes>& data)>;
    // The file object is the uploaded file (an SVInputFile) or the stored record found by fingerprint.
    using Complete = std::function<void(UploadOperation&, const std::shared_ptr<TLObject>& file)>;
    using Cancelled = std::function<void(UploadOperation&)>;
    using Failed = std::function<void(UploadOperation&)>;
    using Progress = std::function<void(UploadOperation&, uint64_t done, uint64_t total)>;

    // A random `identify`, state 0.
    UploadOperation();
    ~UploadOperation();

    // --- Set by the user of an upload, before `ready` -------------------
    void setFilePath(const std::string& path);  // also the file name, from its last component
    std::string filePath() const;
    void setFileData(std::optional<Bytes> data);
    void setFileName(const std::string& name);
    std::string fileName() const;
    void setUploadStarted(Started block);
    void setUploadComplete(Complete block);
    void setUploadCancelled(Cancelled block);
    void setUploadFailed(Failed block);
    void setUploadProgress(Progress block);

    // Measures and fingerprints the file and queues the upload. A missing
    // file, a folder, an unreadable one or one of 2 GiB or more is refused:
    // state 3, `uploadFailed`, nothing queued.
    void ready(int32_t uploadType);
    // The same with encrypted parts: AES-256-IGE under `key`, the vector
    // running on from part to part; the key fingerprint is MD5(key + iv)
    // bytes 0-3 XOR bytes 4-7, read little-endian.
    void encryptedready(int32_t uploadType, const Bytes& key, const Bytes& iv);
    // Queues the upload when it is new; otherwise nothing.
    void push();
    // Run by the upload queue: returns when the upload has ended.
    void start();
    // Before it runs: it finishes as soon as the queue reaches it. While it
    // runs: ends it. Either way state 4 and `uploadCancelled`.
    void cancel();

    // --- Parts ----------------------------------------------------------
    // Never on the main thread. The bytes at the position (fewer at the end),
    // none on a read error (state 3, the upload ends).
    std::optional<Bytes> readDataFromPosition(uint64_t position, uint64_t length);
    int32_t lengthOfReadBytesForPart(int32_t part) const;
    // Reads (and encrypts) part `part` and hands its request to the transport.
    void startUploadPart(int32_t part);
    // Closes the file, forgets the parts and ends a running `start`.
    void removeAllObjects();
    // Unless encrypted, records the file under its fingerprint in the files table.
    void saveFileInfo(const std::shared_ptr<TLObject>& fileInfo);
    // A multiple of 1024 below 524,288 that divides 1,048,576.
    static bool checkChunkSize(int32_t length);
    // The part size for a total size: from 131,072 up by 32,768 until at most
    // 2,999 parts and a divisor of 1,048,576.
    static int32_t partSizeFor(int32_t totalSize);

    // --- What it holds --------------------------------------------------
    int32_t uploadState() const { return state_.load(); }
    void setState(int32_t state);
    bool isExecuting() const { return uploadState() == kRunning; }
    bool isFinished() const;
    bool isCancelled() const { return uploadState() == kCancelled; }
    int32_t uploadType() const { return uploadType_; }
    int64_t identify() const { return identify_; }
    int32_t total_size() const { return total_size_; }
    int32_t part_size() const { return part_size_; }
    int32_t total_parts() const { return total_parts_; }
    bool isEncrypted() const { return isEncrypted_; }
    int32_t fingerprint() const { return fingerprint_; }
    int32_t maxEncryptedPart() const;
    std::string fileMD5Hash() const;
    Bytes aes_iv() const;

private:
    void startUploadPart(int32_t part, const std::shared_ptr<UploadPartTransport>& transport);
    std::optional<Bytes> encryptedPart(int32_t part);
    void finishWait();
    void partSent(int32_t part, bool sent);
    void fail(const char* why);
    void reportOnMain(std::function<void(UploadOperation&)> report);
    std::shared_ptr<TLApiObject> partRequest(int32_t part, Bytes data) const;

    std::atomic<int32_t> state_{kNew};
    int64_t identify_ = 0;
    int32_t uploadType_ = 0;
    int32_t total_size_ = 0;
    int32_t part_size_ = 0;
    int32_t total_parts_ = 0;
    bool isEncrypted_ = false;
    int32_t fingerprint_ = 0;
    Bytes aes_key_;

    mutable std::mutex mutex_;
    std::string filePath_;
    std::string fileName_;
    std::optional<Bytes> fileData_;
    std::string fileMD5Hash_;
    Bytes aes_iv_;
    int32_t maxEncryptedPart_ = -1;
    std::map<int32_t, Bytes> encryptedParts_;
    std::unique_ptr<std::ifstream> buffer_;
    int32_t partsSent_ = 0;
    bool waitEnded_ = false;
    std::condition_variable ended_;
    Started uploadStarted_;
    Complete uploadComplete_;
    Cancelled uploadCancelled_;
    Failed uploadFailed_;
    Progress uploadProgress_;
};

}  // namespace lumoro
