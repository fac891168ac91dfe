#pragma once
// The file vocabulary of the chat half: the MIME table, the cache, export and
// documents folders and the names received media are stored under, upload
// fingerprints, size checks, clicked links and card codes, panels and
// alerts, notification sounds and a zip routine.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataEncoding.h"

namespace lumoro {

// What the file names need of a received or outgoing document.
struct DocumentInfo {
    std::string fileName;
    std::string mimeType;
    int32_t size = 0;
    bool outgoing = false;  // an outgoing document keeps its own file
    std::string filePath;   // of an outgoing document
};

enum class MessageMediaKind { Audio, Video, Document, Photo, Other };

// What the file names need of a message's medium.
struct MessageMediaInfo {
    MessageMediaKind kind = MessageMediaKind::Other;
    int64_t id = 0;          // audio and video
    int64_t accessHash = 0;  // audio and video
    DocumentInfo document;   // document
    std::string photoCacheKey;  // cache key of the largest size's location; empty when the photo has none
};

class FileUtils {
public:
    using Table = std::map<std::string, std::string>;

    // The shared instance, created once with the bundle's "mime-types.txt".
    static FileUtils& sharedManager();
    // An instance over the given table text (lines "extension:mime/type").
    static FileUtils fromTableText(std::string_view text);

    FileUtils() = default;
    FileUtils(const FileUtils& other);

    // The cache folder ("<Caches>/<bundle id>/cache"), created and computed once.
    static std::string path();

    // The type of the extension, else that of "*"; none without either.
    std::optional<std::string> mimetypefromExtension(const std::string& extension) const;
    // The extension of the type, else that of "*"; none without either.
    std::optional<std::string> extensionformime(const std::string& mimeType) const;

    // A free local name for a received document, or the name of the same
    // document already downloaded (a plain file of its size: a link at a
    // name is a name taken); none when the document's name is refused.
    static std::optional<std::string> documentName(const DocumentInfo& document, int32_t number = 0);
    // True when the file is not empty and within 16 bytes of `expectedSize`.
    static bool checkNormalizedSize(const std::string& path, int32_t expectedSize);

    // Upload fingerprints, in the form stored entries were recorded under.
    // They cover the length and (a UTF-8 reading of) the leading bytes only,
    // so two files can share one: confirm with a content digest below.
    static std::string dataMD5(const ByteBuffer& data);
    static std::string fileMD5(const std::string& path);
    // SHA-256 of the whole content (64 hex digits); none when unreadable.
    static std::optional<std::string> fileContentDigest(const std::string& path);
    static std::string dataContentDigest(const ByteBuffer& data);

    // Open panel on the host; `handler` gets every chosen file whose
    // extension (lower-cased) is allowed. Empty `types`: any file.
    static void showPanelWithTypes(const std::vector<std::string>& types,
                                   const std::function<void(const std::string&)>& handler);
    static void showChooseFolderPanel(const std::function<void(std::optional<std::string>)>& handler);

    Table mimeTypes() const;
    void setMimeTypes(Table table);
    Table extensions() const;
    void setExtensions(Table table);

private:
    mutable std::mutex mutex_;
    Table mimeTypes_;
    Table extensions_;
};

std::string path();
std::string dp();
std::string locationFilePath(const std::string& cacheKey, const std::string& extension);
bool fileExists(const std::string& cacheKey);
bool isPathExists(const std::string& path);
uint64_t fileSize(const std::string& path);
bool checkFileSize(const std::string& path, uint64_t minimum);
bool check_file_size(const std::string& path);
std::optional<std::string> mediaFilePath(const MessageMediaInfo& media);
// The received document's file in the documents folder. Only the last path
// component of its name is used; an empty name, "." and ".." give none.
std::optional<std::string> documentPath(const DocumentInfo& document);
// The export folder ("<Application Support>/<app name>/exports") is created on every call.
std::string exportPath(uint64_t id, const std::string& extension);

void alert(const std::string& title, const std::string& text);
void alert_bad_files(const std::vector<std::string>& fileNames);
void confirm(const std::optional<std::string>& title, const std::optional<std::string>& text,
             const std::function<void()>& onYes);
std::vector<std::string> soundsList();
void playSentMessage(bool flag);

std::vector<std::string> mediaTypes();
std::vector<std::string> imageTypes();
std::vector<std::string> videoTypes();

bool NSStringIsValidEmail(std::string_view text);
void open_link(const std::string& text);
std::string decodeCard(const std::vector<uint32_t>& numbers);
std::optional<std::vector<uint32_t>> encodeCard(std::string_view code);
void open_card(const std::string& code);

// Zips the folder's entries into `archivePath` with the system's zip tool;
// true when the tool succeeds.
bool zipDirectory(const std::filesystem::path& folder, const std::filesystem::path& archivePath);

}  // namespace lumoro
