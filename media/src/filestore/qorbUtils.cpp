/*
 * Uploads, downloads and deletes files in an HTTP file store, choosing bucket, folder and key from
 * a file's name, or bucket and folder from a category. The public calls fill a Request and pass it
 * to send(). sendUpload() and sendDownload() put it in pending_ and start the HTTP call, and
 * finishUpload() or finishDownload() takes it out and runs the completion. A download's reply is
 * first worked on off the main thread by storeDownload(), which judges it, decrypts it and puts
 * the file in place. mutex_ guards the root, the folder function and pending_.
 */
#include "media/filestore/qorbUtils.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>
#include <memory>
#include <optional>
#include <system_error>

#include "foundation/AesCbcStream.h"
#include "foundation/AesHelpers.h"
#include "foundation/StringUtils.h"
#include "media/filestore/FileStoreReply.h"
#include "media/filestore/FileUploadStream.h"
#include "media/filestore/FileStoreSettings.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/FolderDescriptor.h"
#include "platform/core/StandardFolders.h"
#include "service/HttpClient.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"
#include "store/CardFolders.h"

namespace fs = std::filesystem;

namespace lumoro {

// One transfer from the public call to its completion. It is shared by pending_ and the HTTP
// callback, and an upload sent a second time uses the same object, so what it needs for sending
// must stay in it. For uploads, stream wins over body when both could serve.
struct qorbUtils::Request {
    enum Type { Upload = 1, Download = 2 };
    std::string filename;        // upload: the part's file name; download: the local file's name
    std::string key;             // owner id of the file key
    Type type = Upload;
    int retryCount = 0;
    Completion completion;
    std::string objectPath;      // inside the bucket
    std::string bucket;
    std::string body;            // upload body held in memory, encrypted where the kind asks it
    std::shared_ptr<const HttpBodyStream> stream;  // upload body read from a local file as it goes out
    int localKind = 0;
    fs::path localFolder;        // downloads
    plat::FolderDescriptorPtr folder;  // downloads: the local folder held open
    std::string remoteName;      // document downloads: the name in the store
    bool isDocument = false;
    std::string url;
};

// What a download needs once its reply is in, copied out of the request so
// that it can be worked on away from the main thread.
struct qorbUtils::DownloadPlan {
    std::string filename;
    plat::FolderDescriptorPtr folder;
    // When this is false, key stays empty and the bytes are written as they came.
    bool encrypted = false;
    ByteBuffer key;
    // A document's: where the reply's bytes arrive, as they come, before
    // they are judged, decrypted and put in place, so that a document of
    // any size is never held in memory whole. Empty: the body comes into memory.
    fs::path arriving;
};

namespace {

// Applies to uploads alone; downloads keep the HTTP request's own default.
constexpr double kUploadTimeoutSeconds = 60.0;

std::string lower(std::string text) {
    // tolower() is undefined for negative values, which a plain char can have for non-ASCII bytes,
    // hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool has(const std::string& haystack, const char* needle) { return haystack.find(needle) != std::string::npos; }

// Temporary names tried before a download is given up: others' links or
// files may take some of them.
constexpr int kMostTemporaryNames = 1000;
// A file system that cannot say its longest name gets the common one.
constexpr long kUsualNameMax = 255;

// `<name>.<n>.part`, the name cut (never inside a UTF-8 sequence) so that
// the whole fits in the folder's longest name.
std::string temporaryBeside(const plat::FolderDescriptor& folder, const std::string& name, unsigned number) {
    const std::string tail = "." + std::to_string(number) + ".part";
    const long longest = ::fpathconf(folder.fd(), _PC_NAME_MAX);
    // With a longest name of 255 and number 7, the tail ".7.part" takes 7 bytes and leaves 248 for
    // the name.
    const size_t room = static_cast<size_t>(longest > 0 ? longest : kUsualNameMax) - tail.size();
    std::string cut = name;
    if (cut.size() > room) {
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte, so the cut
        // falls at the start of a character.
        size_t end = room;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
        cut.resize(end);
    }
    return cut + tail;
}

// A new file of our own beside `name` in the folder: made exclusively and
// never through a link, so nothing planted in the folder is written through
// or taken over.
std::optional<std::pair<std::string, int>> createTemporaryBeside(const plat::FolderDescriptor& folder,
                                                                 const std::string& name) {
    // Two downloads of one name may be written at once: each has its own.
    static std::atomic<unsigned> written{0};
    for (int tries = 0; tries < kMostTemporaryNames; ++tries) {
        // The counter is shared by all downloads, so each try, here or on another thread, gets a
        // new number.
        std::string temporary = temporaryBeside(folder, name, ++written);
        const int fd = folder.createNew(temporary, 0644);
        if (fd >= 0) return std::pair(std::move(temporary), fd);
        // Only a taken name is worth another try. Other errors, such as a full disk or missing
        // rights, would meet the next name too.
        if (errno != EEXIST) {
            LUM_LOG_ERROR("file store: no file can be made in %s: %s", folder.currentPath().c_str(),
                          std::strerror(errno));
            return std::nullopt;
        }
    }
    LUM_LOG_ERROR("file store: every temporary name in %s is taken", folder.currentPath().c_str());
    return std::nullopt;
}

// write() may take fewer bytes than offered, so the loop goes on from where it stopped. An
// interrupted call is repeated, and a return of 0 counts as failure, since it would otherwise loop
// for ever. A size of 0 succeeds without writing.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// Written beside the file (by `write`, into the descriptor it is given)
// and put in its place when whole, so a reader never sees half of it.
// Everything goes through the folder's descriptor: the folder renamed away
// (and a link put in its place) meanwhile keeps the bytes in the folder itself.
bool writeInPlace(const plat::FolderDescriptor& folder, const std::string& name, const std::function<bool(int)>& write) {
    std::optional<std::pair<std::string, int>> created = createTemporaryBeside(folder, name);
    if (!created) return false;
    const auto& [temporary, fd] = *created;
    const bool written = write(fd);
    // Closing can be the first moment a file system reports a failed write, so its result counts
    // as much as that of the writes.
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    // The name turned into a link (or a folder) meanwhile: someone else's doing.
    if (folder.holds(name) && !folder.holdsPlainFile(name)) {
        LUM_LOG_ERROR("file store: %s has become a link; the download is not put there", name.c_str());
        folder.remove(temporary, ec);
        return false;
    }
    // Leaves before the old file is removed, so a failed download keeps the earlier copy at that
    // name.
    if (!written || !closed) {
        folder.remove(temporary, ec);
        return false;
    }
    // The file there goes first (a rename over it would make the file system
    // write the new file out at once); whatever is planted at the name in
    // between is left and the download refused.
    folder.remove(name, ec);
    if (folder.renameWithoutReplacing(temporary, name, ec)) return true;
    LUM_LOG_ERROR("file store: %s cannot be put in place: %s", name.c_str(), ec.message().c_str());
    folder.remove(temporary, ec);
    return false;
}

ByteBuffer bytesOf(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

// The pieces an arrived download is read, decrypted and written in.
constexpr size_t kPieceBytes = 1 << 20;
// An arrived body up to this size may be the store's JSON answer (an error
// told with a 200, say) and is read whole to be judged; a larger one is the file.
constexpr uintmax_t kLargestJudgedReply = 64 * 1024;

// A new name in the application's cache folder for the bytes of a download
// as they arrive.
fs::path arrivingFile() {
    // The process id separates processes that share the cache folder, and the counter separates
    // the downloads within one process.
    static std::atomic<unsigned> made{0};
    const fs::path folder = plat::folders::caches() / plat::folders::kAppFolderName / "arriving";
    plat::folders::ensure(folder);
    return folder / (std::to_string(::getpid()) + "-" + std::to_string(++made) + ".download");
}

// Keeps a wrong key or damaged content apart from disk trouble, because placeDownload() reports
// them as different errors.
enum class Copied { Whole, DiskFailed, Undecryptable };

// The arrived file read in pieces into `fd`, decrypted on the way when a
// cipher is given.
Copied copyArrived(const fs::path& arrived, AesCbcStream* cipher, int fd) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(arrived.c_str(), "rbe"), &std::fclose);
    if (!in) return Copied::DiskFailed;
    // Decrypting a piece may also release a block held back from the one before, so the output
    // buffer has one block to spare.
    std::vector<char> piece(kPieceBytes), plain(kPieceBytes + AesCbcStream::kBlock);
    for (;;) {
        const size_t read = std::fread(piece.data(), 1, piece.size(), in.get());
        // A read of 0 means either the end or an error; ferror() after the loop tells which.
        if (read == 0) break;
        if (!cipher) {
            if (!writeAll(fd, piece.data(), read)) return Copied::DiskFailed;
            continue;
        }
        const auto made = cipher->update(reinterpret_cast<const uint8_t*>(piece.data()), read,
                                         reinterpret_cast<uint8_t*>(plain.data()));
        if (!made) return Copied::Undecryptable;
        if (!writeAll(fd, plain.data(), *made)) return Copied::DiskFailed;
    }
    if (std::ferror(in.get())) return Copied::DiskFailed;
    if (!cipher) return Copied::Whole;
    const auto last = cipher->finish(reinterpret_cast<uint8_t*>(plain.data()));
    // The last block's padding is checked only here, when earlier pieces are already in `fd`. The
    // caller must drop what was written, as writeInPlace() does with its temporary file.
    if (!last) return Copied::Undecryptable;
    return writeAll(fd, plain.data(), *last) ? Copied::Whole : Copied::DiskFailed;
}

// The arrived body, when it is small enough to be an answer of the store's.
std::optional<std::string> smallReplyOf(const fs::path& arrived) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(arrived, ec);
    // A body of exactly 65536 bytes is still read, one of 65537 is not. A file that is missing or
    // can't be measured also gives nullopt.
    if (ec || size > kLargestJudgedReply) return std::nullopt;
    std::ifstream in(arrived, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string encodedObjectPath(const std::string& objectPath) {
    std::string encoded;
    size_t start = 0;
    while (true) {
        size_t slash = objectPath.find('/', start);
        // Encodes piece by piece so that the slashes stay separators. Without a further slash,
        // substr() gets npos and takes all that is left; a path that ends in a slash keeps it,
        // followed by an empty piece.
        encoded += url::encodePathSegment(objectPath.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        encoded += '/';
        start = slash + 1;
    }
    return encoded;
}

std::string objectPathOf(const std::string& folder, const std::string& name) {
    // An empty folder must not add a slash, or the object's path would begin with one.
    return folder.empty() ? name : folder + "/" + name;
}

std::pair<std::string, std::string> account() {
    std::string user = settings::stringSetting(settings::kServiceAccountUser);
    std::string password = settings::stringSetting(settings::kServiceAccountPassword);
    // Registered before the password is put into a request, so that the log redactor already knows
    // it when the request goes out.
    if (!password.empty()) redact::addSecret(password);
    return {user, password};
}

// A name a peer or a caller hands in must name a file in the folder, no more.
bool isBareName(const std::string& name) { return !name.empty() && card_folders::bareFileName(name) == name; }

}  // namespace

// The text looked for comes first and the text searched second. Case is ignored, unlike in has(),
// and an empty needle is found in everything.
bool Contains(const std::string& needle, const std::string& haystack) {
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

// Created on first use and never deleted, so the `this` held by HTTP callbacks still under way
// stays valid for this instance.
qorbUtils& qorbUtils::shareAmazonS3() {
    static qorbUtils* shared = new qorbUtils(HttpClient::shared());
    return *shared;
}

qorbUtils::qorbUtils(HttpClient& http) : http_(http) { filestore::registerFileStoreDefaults(); }

qorbUtils::~qorbUtils() = default;

void qorbUtils::setMUrlRoot(const std::string& root) {
    std::lock_guard lock(mutex_);
    root_ = root;
}

std::string qorbUtils::mUrlRoot() const {
    std::lock_guard lock(mutex_);
    return root_;
}

void qorbUtils::setFolderOfKind(FolderOfKind folderOfKind) {
    std::lock_guard lock(mutex_);
    folderOfKind_ = std::move(folderOfKind);
}

fs::path qorbUtils::folderOf(int kind) const {
    FolderOfKind folderOfKind;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock and called after it is released, so a slow folder function doesn't
        // block other threads, and one that calls back into this object doesn't meet a held
        // mutex_.
        folderOfKind = folderOfKind_;
    }
    return folderOfKind ? folderOfKind(kind) : card_folders::getFolderPathForFileType(kind);
}

size_t qorbUtils::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

// SHA-256 written as 64 hexadecimal digits, or an empty text if the digest fails.
std::string qorbUtils::hashed_string(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return hexadecimalString(ByteBuffer(digest, digest + length));
}

std::string qorbUtils::fileKey(const std::string& name, const std::string& ownerId) {
    // The first 16 hexadecimal characters serve, as characters, as the 16 bytes of the key.
    // Uploading and downloading must both start from the same name and owner, and changing the
    // order or the length here would make files already in the store undecryptable.
    return hashed_string(filestore::encryptionConstant() + name + ownerId).substr(0, 16);
}

bool qorbUtils::isEncryptedKind(const std::string& name) {
    // "bizcard_12.json" is encrypted, but "bizcard_12_head.jpg" is not; image and voice messages
    // are, whatever else their names hold.
    return (Contains("bizcard_", name) && !Contains("_head", name)) || Contains("imagemsg_", name) ||
           Contains("voicemsg_", name);
}

// The first match wins, so the order matters. "bizcard_5_qrcode.jpg" is kept out of the first case
// and reaches "qrcode", while "group_5_qrcode.jpg" stops at "group". The tests look anywhere in
// the name, so even "profile_1.jpg" matches "file_". A name that matches nothing gets an empty
// bucket.
std::string qorbUtils::getFileBucket(const std::string& name) {
    if (Contains("bizcard_", name) && !Contains("qrcode.jpg", name)) return "mobrik";
    if (Contains("group_", name)) return "group";
    if (Contains("imagemsg_", name)) return "msgimage";
    if (Contains("voicemsg_", name)) return "msgvoice";
    if (Contains("qrcode.jpg", name)) return "qrcode";
    if (Contains("template_", name)) return "template";
    if (Contains("file_", name)) return "msgfile";
    return {};
}

// Goes with getFolderStringByType(): the two must agree on a category for the object to be found
// again. Category 5, for instance, puts "a.jpg" into the bucket "avatar" as "mobrik/a.jpg".
std::string qorbUtils::getFileBucketByType(int category) {
    switch (category) {
    case 1: case 2: case 3: return "mobrik";
    case 5: case 6: return "avatar";
    case 7: case 8: case 9: case 10: return "template";
    default: return {};
    }
}

namespace {

std::string ownerFolder(const std::string& ownerId) {
    std::string text = filestore::folderText();
    size_t at = text.find("%@");
    // Only the first placeholder is replaced. The text is hashed after the owner is put in, so the
    // same owner gets the same folder as long as the setting stays unchanged; a changed setting
    // would look for that owner's files elsewhere.
    if (at != std::string::npos) text.replace(at, 2, ownerId);
    return md5(text);
}

}  // namespace

std::string qorbUtils::getFolderString(const std::string& ownerId, const std::string& name) {
    // An empty folder makes objectPathOf() use the bare name, so head pictures and group files lie
    // at the top of their bucket.
    if (Contains("_head", name) || Contains("group_", name)) return {};
    return ownerFolder(ownerId);
}

// Categories 1 to 3 lie under the owner's hashed folder, 5 to 10 in folders common to all owners.
std::string qorbUtils::getFolderStringByType(const std::string& ownerId, int category) {
    switch (category) {
    case 1: return ownerFolder(ownerId) + "/qrcode";
    case 2: return ownerFolder(ownerId) + "/avatar";
    case 3: return ownerFolder(ownerId) + "/bgimage";
    case 5: case 6: return "mobrik";
    case 7: return "json";
    case 8: return "image";
    case 9: return "thumbnail";
    case 10: return "sample";
    default: return ownerFolder(ownerId) + "/";
    }
}

// Looks for the ending anywhere in the name, in this order and with case: "a.json.txt" gives
// "text/json", and "a.JPG" falls through to "file/file".
std::string qorbUtils::contentTypeForName(const std::string& name) {
    if (has(name, ".json")) return "text/json";
    if (has(name, ".jpg")) return "image/jpeg";
    if (has(name, ".m4a")) return "audio/m4a";
    if (has(name, ".txt")) return "text/txt";
    return "file/file";
}

std::string qorbUtils::urlFor(const std::string& bucket, const std::string& objectPath) const {
    std::string root = mUrlRoot();
    std::string path = encodedObjectPath(objectPath);
    // The fixed root has no placeholders, so the path is simply added and the bucket plays no
    // part.
    if (root == filestore::fixedRoot()) return root + path;
    // The first "%@" takes the bucket and the second the encoded path: "root/%@/%@" with "group"
    // and "a.jpg" becomes "root/group/a.jpg". A root with one placeholder gets the bucket alone,
    // and one without any is returned unchanged.
    for (const std::string* value : {&bucket, static_cast<const std::string*>(&path)}) {
        size_t at = root.find("%@");
        if (at == std::string::npos) break;
        root.replace(at, 2, *value);
    }
    return root;
}

// --- uploads ---

bool qorbUtils::uploadNamed(const std::string& name, int localKind, const std::string& ownerId, bool encrypt,
                            const std::string& bucket, const std::string& folder, Completion completion) {
    auto request = std::make_shared<Request>();
    request->filename = name;
    request->completion = std::move(completion);
    request->localKind = localKind;
    request->type = Request::Upload;
    // Checked before the name is joined to the folder, since a name with a path in it could lead
    // to a file outside. Refusals also return true, as the caller hears of them through the
    // completion.
    if (!isBareName(name)) {
        LUM_LOG_ERROR("file store: refused to upload a name that is no bare file name");
        fail(request, {0, FileStoreError::kBadName});
        return true;
    }
    fs::path path = folderOf(localKind) / name;
    // Opening the stream checks that the file can be read, but its bytes are read only as the
    // request goes out. Without a key they are sent as they are.
    request->stream = FileUploadStream::of(path, encrypt ? std::optional(bytesOf(fileKey(name, ownerId))) : std::nullopt);
    if (!request->stream) {
        LUM_LOG_ERROR("file store: cannot read %s to upload it", path.string().c_str());
        fail(request, {0, FileStoreError::kUnreadable});
        return true;
    }
    request->bucket = bucket;
    request->objectPath = objectPathOf(folder, name);
    send(request);
    return true;
}

// The name alone decides on encryption, bucket and folder here.
bool qorbUtils::uploadFile(const std::string& name, const std::string& type, int localKind, const std::string& ownerId,
                           Completion completion) {
    return uploadNamed(name, localKind, ownerId, isEncryptedKind(name), getFileBucket(name),
                       getFolderString(ownerId, name), std::move(completion));
}

// The category decides instead of the name: bucket and folder follow from it, and of all
// categories only 3 is encrypted.
bool qorbUtils::uploadFile(const std::string& name, const std::string& type, int localKind, int category,
                           const std::string& ownerId, Completion completion) {
    return uploadNamed(name, localKind, ownerId, category == 3, getFileBucketByType(category),
                       getFolderStringByType(ownerId, category), std::move(completion));
}

bool qorbUtils::uploadlocalFile(const std::string& name, const std::string& second, int localKind,
                                const std::string& ownerId, const ByteBuffer& data, Completion completion) {
    auto request = std::make_shared<Request>();
    request->type = Request::Upload;
    request->completion = std::move(completion);
    request->localKind = localKind;
    // In this case the data goes out unencrypted, under the second name and at the top of the
    // bucket, without an owner's folder. The other case encrypts it and files it under the first
    // name.
    if (localKind == card_folders::kDownloads) {
        request->filename = second;
        request->bucket = getFileBucket(second);
        request->objectPath = second;
        request->body.assign(data.begin(), data.end());
    } else {
        request->filename = name;
        // Sealed straight into the request's body: no second buffer of the file's size.
        request->body.resize(sealedSizeOf(data.size()));
        // Encryption writes into the body itself, which must already have room for the padding.
        std::optional<size_t> sealed = encryptUsingAESKey1Into(
            data.data(), data.size(), bytesOf(fileKey(name, ownerId)), reinterpret_cast<uint8_t*>(request->body.data()));
        if (!sealed) {
            fail(request, {0, FileStoreError::kUnreadable});
            return true;
        }
        // Cut to what encryption really wrote, so no unused bytes at the end are sent.
        request->body.resize(*sealed);
        request->bucket = getFileBucket(name);
        request->objectPath = objectPathOf(getFolderString(ownerId, name), name);
    }
    // Checked after the two cases because each sets a different file name, and it is the name to
    // be sent that counts.
    if (!isBareName(request->filename)) {
        fail(request, {0, FileStoreError::kBadName});
        return true;
    }
    send(request);
    return true;
}

bool qorbUtils::uploadlocalFile(const std::string& name, const fs::path& source, int localKind,
                                const std::string& ownerId, Completion completion) {
    auto request = std::make_shared<Request>();
    request->type = Request::Upload;
    request->completion = std::move(completion);
    request->localKind = localKind;
    request->filename = name;
    if (!isBareName(name)) {
        LUM_LOG_ERROR("file store: refused to upload a name that is no bare file name");
        fail(request, {0, FileStoreError::kBadName});
        return true;
    }
    // `source` may lie anywhere; `name` alone gives the key, bucket and object path. A key is
    // passed for every name, so this way of uploading always encrypts.
    request->stream = FileUploadStream::of(source, bytesOf(fileKey(name, ownerId)));
    if (!request->stream) {
        LUM_LOG_ERROR("file store: the file to upload as %s cannot be read", name.c_str());
        fail(request, {0, FileStoreError::kUnreadable});
        return true;
    }
    request->bucket = getFileBucket(name);
    request->objectPath = objectPathOf(getFolderString(ownerId, name), name);
    send(request);
    return true;
}

bool qorbUtils::checkAmazonS3FileExistingOrUpload(const std::string&, const std::string&, int, const std::string&,
                                                  Completion) {
    return false;
}

// --- downloads ---

bool qorbUtils::downloadNamed(const std::string& name, int localKind, const std::string& ownerId,
                              const std::string& bucket, const std::string& folder, Completion completion) {
    auto request = std::make_shared<Request>();
    request->type = Request::Download;
    request->filename = name;
    request->key = ownerId;
    request->completion = std::move(completion);
    request->localKind = localKind;
    // remoteName stays empty, which means the file has the same name in the store and in the local
    // folder.
    request->bucket = bucket;
    request->objectPath = objectPathOf(folder, name);
    request->localFolder = folderOf(localKind);
    send(request);
    return true;
}

bool qorbUtils::downloadFile(const std::string& name, const std::string& type, int localKind,
                             const std::string& ownerId, Completion completion) {
    return downloadNamed(name, localKind, ownerId, getFileBucket(name), getFolderString(ownerId, name),
                         std::move(completion));
}

bool qorbUtils::downloadFile(const std::string& name, const std::string& type, int localKind, int category,
                             const std::string& ownerId, Completion completion) {
    return downloadNamed(name, localKind, ownerId, getFileBucketByType(category),
                         getFolderStringByType(ownerId, category), std::move(completion));
}

bool qorbUtils::downloadDocument(const std::string& remoteName, const std::string& localName, const std::string& type,
                                 int localKind, const std::string& ownerId, Completion completion) {
    // Two names are at work: the remote one finds the object and the local one names the file
    // written.
    return downloadDocumentInto(remoteName, folderOf(localKind), localName, ownerId, std::move(completion));
}

bool qorbUtils::downloadDocumentInto(const std::string& remoteName, const fs::path& folder,
                                     const std::string& localName, const std::string& ownerId,
                                     Completion completion) {
    // Without a descriptor, sendDownload() creates and opens the folder from its path.
    return downloadDocumentInto(remoteName, folder, nullptr, localName, ownerId, std::move(completion));
}

bool qorbUtils::downloadDocumentInto(const std::string& remoteName, const plat::FolderDescriptorPtr& folder,
                                     const std::string& localName, const std::string& ownerId,
                                     Completion completion) {
    // The folder must not be null, as it is dereferenced here. Its descriptor is used as it is, so
    // the folder isn't looked up by path again.
    return downloadDocumentInto(remoteName, folder->openedAs(), folder, localName, ownerId, std::move(completion));
}

bool qorbUtils::downloadDocumentInto(const std::string& remoteName, const fs::path& folderPath,
                                     const plat::FolderDescriptorPtr& folder, const std::string& localName,
                                     const std::string& ownerId, Completion completion) {
    auto request = std::make_shared<Request>();
    request->type = Request::Download;
    request->filename = localName;
    request->remoteName = remoteName;
    // A document such as "file_9.pdf" arrives in a file and is always decrypted. For another
    // remote name the body comes into memory, and the local name decides whether it is decrypted.
    request->isDocument = Contains("file_", remoteName);
    request->key = ownerId;
    request->completion = std::move(completion);
    request->bucket = getFileBucket(remoteName);
    request->objectPath = objectPathOf(getFolderString(ownerId, remoteName), remoteName);
    request->localFolder = folderPath;
    request->folder = folder;
    send(request);
    return true;
}

// --- sending and answers ---

void qorbUtils::send(const std::shared_ptr<Request>& request) {
    if (request->type == Request::Upload) sendUpload(request);
    else sendDownload(request);
}

void qorbUtils::sendUpload(const std::shared_ptr<Request>& request) {
    {
        std::lock_guard lock(mutex_);
        // finishUpload() sends a refused request through here a second time while it is still
        // pending. A second entry would be one too many in pendingCount().
        if (std::find(pending_.begin(), pending_.end(), request) == pending_.end()) pending_.push_back(request);
    }
    request->url = urlFor(request->bucket, request->objectPath);
    HttpRequest http;
    http.method = "POST";
    http.url = request->url;
    HttpFormPart part;
    part.name = "myfile";
    part.fileName = request->filename;
    part.contentType = contentTypeForName(request->filename);
    // The stream is shared and the body copied, not moved, because a second sending needs them
    // again.
    if (request->stream) part.stream = request->stream;
    else part.value = request->body;
    http.formParts.push_back(std::move(part));
    http.basicAuth = account();
    http.timeoutSeconds = kUploadTimeoutSeconds;
    http.caFile = settings::stringSetting(settings::kCaFile);
    // The callback holds the request, so it lives until the answer even when nobody else keeps it.
    // `this` is a plain pointer, so the object must outlive the call.
    http_.start(std::move(http), [this, request](const HttpResponse& response, const std::optional<RestError>& error) {
        finishUpload(request, response, error);
    });
}

void qorbUtils::sendDownload(const std::shared_ptr<Request>& request) {
    if (request->filename.empty()) {
        LUM_LOG_ERROR("Download file from S3 with empty filename. existing.");
        return;
    }
    // Both names are checked: the local one becomes a file in the folder, the remote one part of
    // the object's path.
    if (!isBareName(request->filename) || (!request->remoteName.empty() && !isBareName(request->remoteName))) {
        LUM_LOG_ERROR("file store: refused to download into a name that is no bare file name");
        fail(request, {0, FileStoreError::kBadName});
        return;
    }
    if (!request->folder) {
        std::error_code ec;
        fs::create_directories(request->localFolder, ec);
        // Opened before anything is sent, so a folder that can't be used fails without a request.
        // The reply is later written through this descriptor, even if the path has come to mean
        // another folder by then.
        request->folder = plat::FolderDescriptor::open(request->localFolder, ec);
        if (!request->folder) {
            LUM_LOG_ERROR("file store: the folder %s for %s cannot be opened: %s", request->localFolder.c_str(),
                          request->filename.c_str(), ec.message().c_str());
            fail(request, {0, FileStoreError::kUnwritable});
            return;
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Added only after the checks above, so a refused download is never counted as pending.
        pending_.push_back(request);
    }
    request->url = urlFor(request->bucket, request->objectPath);
    HttpRequest http;
    http.method = "GET";
    http.url = request->url;
    http.basicAuth = account();
    http.caFile = settings::stringSetting(settings::kCaFile);
    // Off the main thread the reply is judged, decrypted and written beside
    // its destination, then put in place, once. A document's body goes to a
    // file of its own as it arrives, whatever its size, and is decrypted
    // from there piece by piece; the other kinds' (pictures, cards) come
    // into memory and are decrypted there.
    auto plan = std::make_shared<DownloadPlan>();
    plan->filename = request->filename;
    plan->folder = request->folder;
    // Taken from the local name, except for documents, which count as encrypted whatever they are
    // called locally.
    plan->encrypted = isEncryptedKind(request->filename) || request->isDocument;
    if (plan->encrypted)
        plan->key = bytesOf(fileKey(request->isDocument ? request->remoteName : request->filename, request->key));
    if (request->isDocument) {
        // With this path set the HTTP client is told to put the body there, and judgeDownload()
        // and placeDownload() read it from that file instead of from the response.
        plan->arriving = arrivingFile();
        http.downloadFile = plan->arriving;
    }
    // Filled by offMainWork and read by the completion, which relies on the work being finished
    // before the completion runs.
    auto result = std::make_shared<DownloadResult>();
    http.offMainWork = [plan, result](HttpResponse& response, std::optional<RestError>& error) {
        *result = storeDownload(*plan, response, error);
        // Swapping with an empty string frees the memory at once; clear() would usually keep it
        // allocated.
        std::string().swap(response.body);  // it is in its file now
        std::error_code ec;
        // Removed after success and failure alike, so no arrived bytes pile up in the cache. A
        // file that was never made is no problem, as the error is ignored.
        if (!plan->arriving.empty()) fs::remove(plan->arriving, ec);
    };
    http_.start(std::move(http), [this, request, result](const HttpResponse&, const std::optional<RestError>&) {
        finishDownload(request, *result);
    });
}

void qorbUtils::take(const std::shared_ptr<Request>& request) {
    std::lock_guard lock(mutex_);
    // Removing a request that isn't in the list does nothing, so fail() can also be used before a
    // request became pending.
    pending_.remove(request);
}

void qorbUtils::fail(const std::shared_ptr<Request>& request, FileStoreError error, plat::Value reply) {
    take(request);
    // Moved out of the request, so that it can't be called a second time from there.
    Completion completion = std::move(request->completion);
    if (!completion) return;
    // Always answered later on the main queue, never inside the caller's call.
    plat::dispatchMain([completion = std::move(completion), error = std::move(error), reply = std::move(reply)] {
        completion(reply, error);
    });
}

namespace {

bool isSuccessStatus(long status) { return status >= 200 && status < 300; }

}  // namespace

void qorbUtils::finishUpload(const std::shared_ptr<Request>& request, const HttpResponse& response,
                             const std::optional<RestError>& error) {
    // Checked in this order: a transport error first, since there is no reply to judge; then an
    // error told in the body, which can come with a 200; and last the HTTP status.
    if (error) {
        LUM_LOG_ERROR("file store: upload of %s failed: %s", request->filename.c_str(), error->message.c_str());
        return fail(request, {error->code, FileStoreError::kTransport}, plat::Value::object());
    }
    filestore::JudgedReply judged = filestore::judgeReply(response.body);
    LUM_LOG_INFO("respose:%s", redact::clean(url::decode(response.body)).c_str());
    if (judged.error) {
        // Only an error told by the store in its reply leads to a second sending, and only once:
        // retryCount goes from 0 to 1, and the next such error reaches the completion. Transport
        // errors and bare HTTP statuses are reported at once.
        if (request->retryCount == 0) {
            request->retryCount = 1;
            LUM_LOG_WARN("file store: upload of %s answered error %d, sending it once more", request->filename.c_str(),
                         judged.error->code);
            return sendUpload(request);
        }
        return fail(request, *judged.error);
    }
    if (!isSuccessStatus(response.status)) {
        LUM_LOG_ERROR("file store: upload of %s answered HTTP %ld", request->filename.c_str(), response.status);
        return fail(request, {static_cast<int>(response.status), FileStoreError::kHttpStatus}, judged.parsed);
    }
    // Taken out first, so a completion that asks for pendingCount() no longer finds this upload in
    // it.
    take(request);
    if (request->completion) request->completion(judged.parsed, std::nullopt);
}

// Judges the reply and puts the file in place. Runs away from the main
// thread, as the HTTP client's work on a finished reply.
qorbUtils::DownloadResult qorbUtils::storeDownload(const DownloadPlan& plan, HttpResponse& response,
                                                   const std::optional<RestError>& error) {
    // A failed transfer is reported without looking at the body, as it may be cut short.
    if (error) {
        LUM_LOG_ERROR("file store: download of %s failed: %s", plan.filename.c_str(), error->message.c_str());
        return {FileStoreError{error->code, FileStoreError::kTransport}, plat::Value::object()};
    }
    if (std::optional<DownloadResult> refused = judgeDownload(plan, response)) return std::move(*refused);
    return placeDownload(plan, response);
}

// Returns the refusal, or nullopt when the reply is the file and may be put in place. It must run
// before placeDownload(), which would otherwise treat an error text as content.
std::optional<qorbUtils::DownloadResult> qorbUtils::judgeDownload(const DownloadPlan& plan,
                                                                  const HttpResponse& response) {
    const bool inFile = !plan.arriving.empty();
    const std::optional<std::string> arrivedReply = inFile ? smallReplyOf(plan.arriving) : std::nullopt;
    // Null when the arrived body is too large to be an answer; then the HTTP status alone decides.
    const std::string* reply = inFile ? (arrivedReply ? &*arrivedReply : nullptr) : &response.body;
    // An encrypted file isn't expected to be JSON, so an error code in the reply is the store's
    // own. A plain file that came with a success status is not judged, since a JSON file with an
    // "errcode" of its own would be taken for an error.
    if (plan.encrypted || !isSuccessStatus(response.status)) {
        if (reply) {
            filestore::JudgedReply judged = filestore::judgeReply(*reply);
            if (judged.error) {
                LUM_LOG_ERROR("file store: download of %s answered error %d", plan.filename.c_str(),
                              judged.error->code);
                return DownloadResult{std::move(judged.error), nullptr};
            }
        }
    }
    if (!isSuccessStatus(response.status)) {
        LUM_LOG_ERROR("file store: download of %s answered HTTP %ld", plan.filename.c_str(), response.status);
        return DownloadResult{FileStoreError{static_cast<int>(response.status), FileStoreError::kHttpStatus}, nullptr};
    }
    return std::nullopt;
}

// Decrypted (in the reply's own buffer, or piece by piece from the file it
// arrived in) into a file beside its destination, then put in place.
qorbUtils::DownloadResult qorbUtils::placeDownload(const DownloadPlan& plan, HttpResponse& response) {
    const bool inFile = !plan.arriving.empty();
    std::unique_ptr<AesCbcStream> cipher;
    // Made before the temporary file, so an unusable key leaves nothing in the folder to tidy up.
    if (inFile && plan.encrypted &&
        !(cipher = AesCbcStream::withFileStoreVector(plan.key, AesCbcStream::Direction::Decrypt))) {
        LUM_LOG_ERROR("file store: %s has no usable key; the download is dropped", plan.filename.c_str());
        return {FileStoreError{0, FileStoreError::kUndecryptable}, nullptr};
    }
    std::string& body = response.body;
    // Kept apart from body.size(), because decrypting in place shortens the content but not the
    // buffer: 32 encrypted bytes may hold 20 plain ones, and then only 20 are written.
    size_t length = body.size();
    if (!inFile && plan.encrypted) {
        auto* bytes = reinterpret_cast<uint8_t*>(body.data());
        // Input and output are the same buffer, which saves a second one of the file's size; the
        // encrypted bytes are gone afterwards.
        const std::optional<size_t> plain = decryptUsingAESKey1Into(bytes, body.size(), plan.key, bytes);
        if (!plain) {
            LUM_LOG_ERROR("file store: %s does not decrypt; the download is dropped", plan.filename.c_str());
            return {FileStoreError{0, FileStoreError::kUndecryptable}, nullptr};
        }
        length = *plain;
    }
    // The starting value stands when writeInPlace() fails before it calls the function, for
    // example when no temporary file can be made. That case is then reported as unwritable.
    Copied copied = Copied::DiskFailed;
    const bool placed = writeInPlace(*plan.folder, plan.filename, [&](int fd) {
        copied = inFile ? copyArrived(plan.arriving, cipher.get(), fd)
                        : writeAll(fd, body.data(), length) ? Copied::Whole : Copied::DiskFailed;
        return copied == Copied::Whole;
    });
    // Must come before the check of `placed`, which is false here too and would report a disk
    // error instead.
    if (copied == Copied::Undecryptable) {
        LUM_LOG_ERROR("file store: %s does not decrypt; the download is dropped", plan.filename.c_str());
        return {FileStoreError{0, FileStoreError::kUndecryptable}, nullptr};
    }
    if (!placed) {
        LUM_LOG_ERROR("file store: %s could not be written into its folder", plan.filename.c_str());
        return {FileStoreError{0, FileStoreError::kUnwritable}, nullptr};
    }
    // A result without an error means that the file is in place.
    return {};
}

void qorbUtils::finishDownload(const std::shared_ptr<Request>& request, const DownloadResult& result) {
    // Failures are answered later through the main queue by fail(), while success calls the
    // completion directly, with a null reply because the content is already in its file.
    if (result.error) return fail(request, *result.error, result.reply);
    take(request);
    if (request->completion) request->completion(nullptr, std::nullopt);
}

// Takes the complete address, not a bucket and name. The request isn't entered in pending_ and has
// no completion, so its outcome is only logged.
void qorbUtils::deleteFile(const std::string& address) {
    HttpRequest http;
    http.method = "DELETE";
    http.url = address;
    http.basicAuth = account();
    http.caFile = settings::stringSetting(settings::kCaFile);
    http_.start(std::move(http), [](const HttpResponse& response, const std::optional<RestError>& error) {
        // Decoded before it is redacted, since a secret in percent-encoded form might not be
        // recognised.
        std::string text = redact::clean(url::decode(response.body));
        if (!error && isSuccessStatus(response.status))
            LUM_LOG_INFO("Delete file successful. Response:  %s", text.c_str());
        else
            LUM_LOG_WARN("Delete file failed. Response:  %s", text.c_str());
    });
}

}  // namespace lumoro
