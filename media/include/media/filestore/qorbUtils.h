#pragma once
// The client of the service's cloud file store. Media messages, cards with
// their images and QR codes, card templates and the avatar lists travel
// through it: a sender uploads the file and then names it in a chat message;
// a receiver downloads it by that name from the sender's folder.
//
// A file's kind is read from markers in its name ("imagemsg_", "voicemsg_",
// "file_", "bizcard_" with "_head", "group_", "template_", "qrcode.jpg";
// case-insensitive); the kind picks bucket, folder and whether the file is
// stored encrypted (AES-128-CBC under a key made of the name and the owner id).
//
// Every operation runs on the main thread and calls its completion there,
// exactly once, except a download without a name, which is refused with a
// log line and never answered. Local files are joined to their folder by
// their bare name only: a name carrying a path is refused.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/DataEncoding.h"
#include "platform/core/FolderDescriptor.h"
#include "platform/core/Value.h"
#include "service/FileStoreRoot.h"

namespace lumoro {

class HttpClient;
struct HttpResponse;
struct RestError;

// Why a transfer failed. Server errors carry the reply's "errcode" and its
// "detail" -> "message" text; the client's own carry the domains below.
struct FileStoreError {
    int code = 0;
    std::string domain;

    static constexpr const char* kTransport = "FileStoreTransport";   // code: the transport's own
    static constexpr const char* kHttpStatus = "FileStoreHttpStatus"; // code: the HTTP status
    static constexpr const char* kUndecryptable = "FileStoreUndecryptable";
    static constexpr const char* kBadName = "FileStoreBadName";
    static constexpr const char* kUnreadable = "FileStoreUnreadable";  // the local file to upload
    static constexpr const char* kUnwritable = "FileStoreUnwritable";  // the downloaded file
};

class qorbUtils : public FileStoreRoot {
public:
    // (reply, error): success is no error; the reply is the parsed JSON
    // answer when there was one (null otherwise, an empty object on a
    // transport failure).
    using Completion = std::function<void(const plat::Value& reply, const std::optional<FileStoreError>& error)>;
    using FolderOfKind = std::function<std::filesystem::path(int kind)>;

    static qorbUtils& shareAmazonS3();

    explicit qorbUtils(HttpClient& http);
    ~qorbUtils() override;
    qorbUtils(const qorbUtils&) = delete;
    qorbUtils& operator=(const qorbUtils&) = delete;

    // The root: the fixed file-service root, or a template with two "%@"
    // that take the bucket and the object path. Any thread.
    void setMUrlRoot(const std::string& root) override;
    std::string mUrlRoot() const;
    // Where the numbered local folders lie (the card folders' by default).
    void setFolderOfKind(FolderOfKind folderOfKind);

    bool uploadFile(const std::string& name, const std::string& type, int localKind, const std::string& ownerId,
                    Completion completion);
    bool uploadFile(const std::string& name, const std::string& type, int localKind, int category,
                    const std::string& ownerId, Completion completion);
    // `second` is the sender's source path; with local kind 12 it is the
    // remote file name and the data goes out as given.
    bool uploadlocalFile(const std::string& name, const std::string& second, int localKind, const std::string& ownerId,
                         const ByteBuffer& data, Completion completion);
    // The file at `source` uploaded sealed under `name` (as the data above
    // with a kind other than 12), read from disk in pieces as it goes out.
    bool uploadlocalFile(const std::string& name, const std::filesystem::path& source, int localKind,
                         const std::string& ownerId, Completion completion);
    bool downloadFile(const std::string& name, const std::string& type, int localKind, const std::string& ownerId,
                      Completion completion);
    bool downloadFile(const std::string& name, const std::string& type, int localKind, int category,
                      const std::string& ownerId, Completion completion);
    // A document: fetched by its remote name, kept under `localName`.
    bool downloadDocument(const std::string& remoteName, const std::string& localName, const std::string& type,
                          int localKind, const std::string& ownerId, Completion completion);
    // The same, kept under `localName` in `folder` (the user's documents folder, say).
    bool downloadDocumentInto(const std::string& remoteName, const std::filesystem::path& folder,
                              const std::string& localName, const std::string& ownerId, Completion completion);
    // The same into a folder held open (a name reserved there): the file is
    // made and renamed through the folder's descriptor, so it lands in that
    // folder even when its path is swapped for a link meanwhile. Every
    // download works so; the others open their folder when sent.
    bool downloadDocumentInto(const std::string& remoteName, const plat::FolderDescriptorPtr& folder,
                              const std::string& localName, const std::string& ownerId, Completion completion);
    // Answers false and never calls the completion.
    bool checkAmazonS3FileExistingOrUpload(const std::string& name, const std::string& type, int localKind,
                                           const std::string& ownerId, Completion completion);
    // Sends a DELETE for the full URL and logs the answer.
    void deleteFile(const std::string& url);

    // Requests sent and not yet answered.
    size_t pendingCount() const;

    // 64 lower-case hexadecimal digits of the SHA-256 of the text.
    static std::string hashed_string(const std::string& text);
    // The 16-character AES-128 key of a file of that owner.
    static std::string fileKey(const std::string& name, const std::string& ownerId);
    static std::string getFileBucket(const std::string& name);
    static std::string getFileBucketByType(int category);
    static std::string getFolderString(const std::string& ownerId, const std::string& name);
    static std::string getFolderStringByType(const std::string& ownerId, int category);
    static std::string contentTypeForName(const std::string& name);
    // Whether files of that name are stored encrypted.
    static bool isEncryptedKind(const std::string& name);
    // The URL of an object under the current root.
    std::string urlFor(const std::string& bucket, const std::string& objectPath) const;

    struct Request;

private:
    bool uploadNamed(const std::string& name, int localKind, const std::string& ownerId, bool encrypt,
                     const std::string& bucket, const std::string& folder, Completion completion);
    bool downloadNamed(const std::string& name, int localKind, const std::string& ownerId, const std::string& bucket,
                       const std::string& folder, Completion completion);
    bool downloadDocumentInto(const std::string& remoteName, const std::filesystem::path& folderPath,
                              const plat::FolderDescriptorPtr& folder, const std::string& localName,
                              const std::string& ownerId, Completion completion);
    void send(const std::shared_ptr<Request>& request);
    void sendUpload(const std::shared_ptr<Request>& request);
    void sendDownload(const std::shared_ptr<Request>& request);
    void finishUpload(const std::shared_ptr<Request>& request, const HttpResponse& response,
                      const std::optional<RestError>& error);
    struct DownloadPlan;
    struct DownloadResult {
        std::optional<FileStoreError> error;
        plat::Value reply;
    };
    static DownloadResult storeDownload(const DownloadPlan& plan, HttpResponse& response,
                                        const std::optional<RestError>& error);
    // The store's error or an HTTP status outside 2xx, told by the reply; none for a file.
    static std::optional<DownloadResult> judgeDownload(const DownloadPlan& plan, const HttpResponse& response);
    static DownloadResult placeDownload(const DownloadPlan& plan, HttpResponse& response);
    void finishDownload(const std::shared_ptr<Request>& request, const DownloadResult& result);
    void fail(const std::shared_ptr<Request>& request, FileStoreError error, plat::Value reply = nullptr);
    void take(const std::shared_ptr<Request>& request);
    std::filesystem::path folderOf(int kind) const;

    HttpClient& http_;
    mutable std::mutex mutex_;
    std::string root_;
    FolderOfKind folderOfKind_;
    std::list<std::shared_ptr<Request>> pending_;
};

// Whether names match: a case-insensitive substring test, needle first.
bool Contains(const std::string& needle, const std::string& haystack);

}  // namespace lumoro
