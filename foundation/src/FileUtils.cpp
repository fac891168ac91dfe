/*
 * Locates, names, measures and fingerprints files, and passes alerts, panels, sounds and links on
 * to the application. A table of extensions and MIME types, loaded once into a shared object and
 * guarded by a mutex, answers lookups in both directions. mediaFilePath picks the path for a media
 * item; for a document it goes through documentName, which takes a base path from documentPath and
 * then looks for a free or matching file. Interface work goes through FileUtilsHost::current(),
 * whose result is used without a null test, so a host must exist by then. Zipping runs an external
 * program and waits for it.
 */
#include "foundation/FileUtils.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/core/Utf8.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/StringUtils.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"

extern char** environ;

namespace fs = std::filesystem;

namespace lumoro {
namespace {

constexpr const char* kCardLinkPrefix = "sorvanta://import?card=";
// 2^30 bytes, or 1 GiB; check_file_size demands a size strictly below it.
constexpr uint64_t kMaxSendableSize = 1073741824;
constexpr size_t kFingerprintPrefix = 4096;
// This and the next value are masks handed to the host's checkMaskedSetting.
constexpr uint32_t kOpenLinksInBackground = 4096;
constexpr uint32_t kSoundEffects = 8192;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Keeps empty parts: "a::b" gives "a", "" and "b", and an empty text gives one empty part. The
// result is therefore never empty, and callers may use its first and last part.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::string lowercase(std::string text) {
    // Taking unsigned char matters: std::tolower is undefined for negative values, which bytes
    // from 0x80 up would be as signed char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string hex(const unsigned char* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

// The fingerprint text: the inner digest of a UTF-8 reading of the bytes
// ("(null)" when they are not UTF-8) and the full length.
std::string fingerprint(std::string_view leadingBytes, uint64_t totalLength) {
    // Bytes that are not UTF-8 contribute just the fixed text, so for such data the result depends
    // on the length alone.
    std::string inner = plat::utf8::isValid(leadingBytes) ? md5(leadingBytes) : "(null)";
    return md5("MD5_" + inner + "_" + std::to_string(totalLength));
}

// Gives the extension without its dot: "a.tar.gz" gives "gz", while ".profile" and "a." give an
// empty text.
std::string pathExtension(const std::string& path) {
    fs::path p(path);
    std::string ext = p.extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

std::string withoutExtension(const std::string& path) {
    std::string ext = pathExtension(path);
    // Cuts the extension and its dot: "a.tar.gz" has 8 characters, less 2 and 1 leaves "a.tar".
    return ext.empty() ? path : path.substr(0, path.size() - ext.size() - 1);
}

// Reads the hexadecimal digits a card part starts with (after blanks and an
// optional "0x"); no digits reads as 0, too many saturate.
uint32_t scanHex(std::string_view part) {
    size_t i = 0;
    while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) ++i;
    // Skips the prefix, so " 0x1F" reads as 31.
    if (i + 1 < part.size() && part[i] == '0' && (part[i + 1] == 'x' || part[i + 1] == 'X')) i += 2;
    uint64_t value = 0;
    for (; i < part.size() && std::isxdigit(static_cast<unsigned char>(part[i])); ++i) {
        value = value * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(part[i]))
                                                       ? part[i] - '0'
                                                       : std::tolower(static_cast<unsigned char>(part[i])) - 'a' + 10);
        // Checking after each digit also keeps the 64-bit value from overflowing on long input:
        // "1ffffffff" stops here at its ninth digit.
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

bool isLineTerminator(char32_t cp) { return (cp >= 0x0A && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 || cp == 0x2029; }

bool isDomainLabel(std::string_view label) {
    if (label.empty()) return false;
    // std::all_of is true for an empty range, which is why the empty label is turned away first.
    return std::all_of(label.begin(), label.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// Runs a program to its end and returns its exit code, or -1 when it cannot be started, cannot be
// waited for or is ended by a signal. The program needs a full path, since posix_spawn does not
// search PATH.
int runTool(const std::string& program, const std::vector<std::string>& arguments, const fs::path& workingDirectory) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    // These pointers refer to the strings in arguments, which must stay unchanged until the spawn
    // is done.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder in the child alone; this process keeps its own working directory.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns the error number itself, so errno is not consulted.
        LUM_LOG_ERROR("cannot run %s: %s", program.c_str(), std::strerror(spawned));
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated; giving up there would leave the
    // child unreaped.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// ---- FileUtils -------------------------------------------------------------

FileUtils::FileUtils(const FileUtils& other) {
    // Locks the source while its tables are copied. The mutex itself cannot be copied, so the new
    // object starts with its own.
    std::lock_guard lock(other.mutex_);
    mimeTypes_ = other.mimeTypes_;
    extensions_ = other.extensions_;
}

FileUtils FileUtils::fromTableText(std::string_view text) {
    FileUtils utils;
    size_t start = 0;
    while (start <= text.size()) {
        // Splits at either character, so "\r\n" yields an extra empty line, which has a single
        // part and is ignored below.
        size_t end = text.find_first_of("\r\n", start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::vector<std::string> parts = split(line, ':');
        if (parts.size() >= 2) {
            // A line is "extension:type", and later lines win. After "jpeg:image/jpeg" and
            // "jpg:image/jpeg", both extensions find the type, but the type finds "jpg".
            utils.mimeTypes_[parts[0]] = parts[1];
            utils.extensions_[parts[1]] = parts[0];
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return utils;
}

FileUtils& FileUtils::sharedManager() {
    // Built on the first call, and the language makes concurrent first calls wait. A missing table
    // leaves an empty object for the rest of the run.
    static FileUtils shared = [] {
        fs::path table = plat::bundle::resourcePath("mime-types", "txt");
        std::ifstream in(table, std::ios::binary);
        if (!in) {
            LUM_LOG_ERROR("MIME table mime-types.txt not found; every lookup answers none");
            return FileUtils();
        }
        std::stringstream text;
        text << in.rdbuf();
        return fromTableText(text.str());
    }();
    return shared;
}

std::string FileUtils::path() {
    // Worked out once, so the host's bundle identifier is read at the first call and a later
    // change has no effect. An empty result is kept as well.
    static const std::string cache = [] {
        fs::path caches = plat::folders::caches();
        if (caches.empty()) return std::string();
        fs::path folder = caches / FileUtilsHost::current()->bundleIdentifier() / "cache";
        plat::folders::ensure(folder);
        return folder.string();
    }();
    return cache;
}

std::optional<std::string> FileUtils::mimetypefromExtension(const std::string& extension) const {
    std::lock_guard lock(mutex_);
    if (auto it = mimeTypes_.find(extension); it != mimeTypes_.end()) return it->second;
    // An unknown extension gets the "*" entry if the table has one; extensionformime falls back
    // the same way.
    if (auto it = mimeTypes_.find("*"); it != mimeTypes_.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> FileUtils::extensionformime(const std::string& mimeType) const {
    std::lock_guard lock(mutex_);
    if (auto it = extensions_.find(mimeType); it != extensions_.end()) return it->second;
    if (auto it = extensions_.find("*"); it != extensions_.end()) return it->second;
    return std::nullopt;
}

// Picks the path at which a document already lies or can be stored. If "report.pdf" is taken by
// something else, it tries "report (1).pdf", "report (2).pdf" and so on. It creates nothing, so
// the name is free only at the moment of the check.
std::optional<std::string> FileUtils::documentName(const DocumentInfo& document, int32_t number) {
    std::optional<std::string> base = documentPath(document);
    if (!base) return std::nullopt;
    std::string extension = pathExtension(*base);
    std::string stem = withoutExtension(*base);
    // A negative number starts at 0, the plain name; a positive one skips straight to that suffix.
    for (int32_t n = std::max(number, 0);; ++n) {
        std::string candidate = *base;
        if (n > 0) {
            candidate = stem + " (" + std::to_string(n) + ")";
            if (!extension.empty()) candidate += "." + extension;
        }
        // A link at the name is a name taken: the document is never one reached through it.
        struct stat info;
        if (::lstat(candidate.c_str(), &info) != 0) return candidate;
        // An existing file counts as this document when it is a regular file of nearly the
        // expected size; its content is not compared.
        if (S_ISREG(info.st_mode) && checkNormalizedSize(candidate, document.size)) return candidate;
    }
}

bool FileUtils::checkNormalizedSize(const std::string& path, int32_t expectedSize) {
    // Keeps the low 32 bits of the size, since the expected size is an int32_t.
    auto size = static_cast<int32_t>(static_cast<uint32_t>(fileSize(path)));
    // fileSize gives 0 for a missing file too, so neither a missing nor an empty file matches.
    if (size == 0) return false;
    // Subtracts in 64 bits to avoid overflow. With 1000 expected, sizes from 984 to 1016 pass.
    int64_t difference = static_cast<int64_t>(size) - expectedSize;
    return difference >= -16 && difference <= 16;
}

std::string FileUtils::dataMD5(const ByteBuffer& data) {
    return fingerprint(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), data.size());
}

// Reads at most the first 4096 bytes and adds the full size. Files of equal size that differ only
// after that point get the same text; fileContentDigest covers the whole content. A file that
// cannot be read gives the digest of a fixed error text, not an empty result.
std::string FileUtils::fileMD5(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    uint64_t size = in ? fs::file_size(path, error) : 0;
    if (!in || error) return md5("ERROR GETTING FILE MD5");
    std::string leading(static_cast<size_t>(std::min<uint64_t>(size, kFingerprintPrefix)), '\0');
    in.read(leading.data(), static_cast<std::streamsize>(leading.size()));
    // Fewer bytes than asked may arrive, so the buffer is cut to what was read.
    leading.resize(static_cast<size_t>(in.gcount()));
    return fingerprint(leading, size);
}

std::optional<std::string> FileUtils::fileContentDigest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the fail state, but its bytes still count,
        // so they are added before the loop tests the stream.
        if (in.gcount() > 0) EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(in.gcount()));
    }
    // Reaching the end is normal; bad() singles out a real read error, for which no partial digest
    // is returned.
    if (in.bad()) return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
    return hex(digest, length);
}

// Gives the same SHA-256 text as fileContentDigest for the same bytes, in one call.
std::string FileUtils::dataContentDigest(const ByteBuffer& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return hex(digest, length);
}

void FileUtils::showPanelWithTypes(const std::vector<std::string>& types,
                                   const std::function<void(const std::string&)>& handler) {
    auto host = FileUtilsHost::current();
    host->closeMediaViewer();
    // The list and handler are captured by copy, so they stay valid if the panel answers after
    // this function has returned.
    host->runOpenPanel(types, [types, handler](std::vector<fs::path> chosen) {
        for (const fs::path& file : chosen) {
            std::string extension = lowercase(pathExtension(file.string()));
            // The handler runs once per accepted file. The chosen extension is in lower case here,
            // so the given types must be too; an empty list accepts all files.
            if (types.empty() || std::find(types.begin(), types.end(), extension) != types.end()) handler(file.string());
        }
    });
}

void FileUtils::showChooseFolderPanel(const std::function<void(std::optional<std::string>)>& handler) {
    FileUtilsHost::current()->runChooseFolderPanel([handler](fs::path chosen) {
        // An empty path from the host reaches the handler as no value.
        if (chosen.empty()) handler(std::nullopt);
        else handler(chosen.string());
    });
}

// Returns a copy, so the caller can read it without holding the lock.
FileUtils::Table FileUtils::mimeTypes() const {
    std::lock_guard lock(mutex_);
    return mimeTypes_;
}

// Replaces this table alone; extensions_ is not rebuilt and must be set separately to stay in
// step.
void FileUtils::setMimeTypes(Table table) {
    std::lock_guard lock(mutex_);
    mimeTypes_ = std::move(table);
}

FileUtils::Table FileUtils::extensions() const {
    std::lock_guard lock(mutex_);
    return extensions_;
}

void FileUtils::setExtensions(Table table) {
    std::lock_guard lock(mutex_);
    extensions_ = std::move(table);
}

// ---- Folders and names -------------------------------------------------------

std::string path() { return FileUtils::path(); }

std::string dp() { return plat::folders::downloads().string(); }

std::string locationFilePath(const std::string& cacheKey, const std::string& extension) {
    return path() + "/" + cacheKey + "." + extension;
}

// Looks for the "tiff" file alone, the form mediaFilePath uses for photos.
bool fileExists(const std::string& cacheKey) { return isPathExists(locationFilePath(cacheKey, "tiff")); }

bool isPathExists(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

// Follows links, unlike isPathExists. A result of 0 means either an empty file or one that could
// not be examined.
uint64_t fileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

bool checkFileSize(const std::string& path, uint64_t minimum) {
    uint64_t size = fileSize(path);
    // The first test turns away missing and empty files even when the minimum is 0.
    return size > 0 && size >= minimum;
}

bool check_file_size(const std::string& path) { return fileSize(path) < kMaxSendableSize; }

std::optional<std::string> mediaFilePath(const MessageMediaInfo& media) {
    auto idPair = [&](const char* extension) {
        // Written as unsigned, so a negative id puts no minus sign in the name: -1 becomes
        // 18446744073709551615.
        return path() + "/" + std::to_string(static_cast<uint64_t>(media.id)) + "_" +
               std::to_string(static_cast<uint64_t>(media.accessHash)) + "." + extension;
    };
    switch (media.kind) {
        case MessageMediaKind::Audio: return idPair("ogg");
        case MessageMediaKind::Video: return idPair("mp4");
        case MessageMediaKind::Document: return FileUtils::documentName(media.document);
        case MessageMediaKind::Photo:
            // Without a cache key there is no name to build.
            if (media.photoCacheKey.empty()) return std::nullopt;
            return locationFilePath(media.photoCacheKey, "tiff");
        case MessageMediaKind::Other: break;
    }
    return std::nullopt;
}

std::optional<std::string> documentPath(const DocumentInfo& document) {
    // A file sent from here is used where it lies, as long as it still exists; otherwise the path
    // is built as for a received one.
    if (document.outgoing && !document.filePath.empty() && isPathExists(document.filePath)) return document.filePath;
    // The name comes from the sender: only its last component is used, so a
    // "../" or "/" in it cannot place the file outside the documents folder.
    std::string name = document.fileName;
    if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // A name ending in "/" is empty by now and is refused with the dot names. A zero byte would
    // end the path early in C calls.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) {
        LUM_LOG_WARN("refusing document file name \"%s\"", document.fileName.c_str());
        return std::nullopt;
    }
    std::string folder = FileUtilsHost::current()->documentsFolder().string();
    // Fewer than two parts means no dot in the name. "report" with a type the table maps to "pdf"
    // becomes "report.pdf", while "report.txt" keeps its own ending.
    if (split(name, '.').size() < 2) {
        std::optional<std::string> extension = FileUtils::sharedManager().extensionformime(document.mimeType);
        if (!extension || extension->empty()) return folder + "/" + name;
        return folder + "/" + name + "." + *extension;
    }
    return folder + "/" + name;
}

// Makes the folder but not the file; the same id and extension give the same path again.
std::string exportPath(uint64_t id, const std::string& extension) {
    fs::path folder = plat::folders::applicationSupport() / FileUtilsHost::current()->appName() / "exports";
    plat::folders::ensure(folder);
    return folder.string() + "/" + std::to_string(id) + "." + extension;
}

// ---- Alerts, sounds --------------------------------------------------------

void alert(const std::string& title, const std::string& text) { FileUtilsHost::current()->alert(title, text); }

void alert_bad_files(const std::vector<std::string>& fileNames) {
    std::string joined;
    for (const std::string& name : fileNames) joined += (joined.empty() ? "" : ", ") + name;
    std::string pattern = LocalizedStringTable::lookup("Conversation.Send.FilesSizeError");
    // The pattern is a translation: fill its one text placeholder by hand.
    size_t place = pattern.find("%@");
    // Without a placeholder the translation is shown as it is, and the file names are left out.
    std::string text = place == std::string::npos ? pattern : pattern.replace(place, 2, joined);
    alert(LocalizedStringTable::lookup("App.MaxFileSize"), text);
}

void confirm(const std::optional<std::string>& title, const std::optional<std::string>& text,
             const std::function<void()>& onYes) {
    // Missing texts are passed as empty ones. A "no" calls nothing, and onYes may itself be empty.
    FileUtilsHost::current()->confirm(title.value_or(""), text.value_or(""), [onYes](bool yes) {
        if (yes && onYes) onYes();
    });
}

std::vector<std::string> soundsList() {
    std::vector<std::string> sounds = {"DefaultSoundName", "None"};
    const fs::path folders[] = {plat::folders::home() / "Library/Sounds", "/Library/Sounds", "/Network/Library/Sounds",
                                "/System/Library/Sounds"};
    for (const fs::path& folder : folders) {
        std::error_code error;
        std::vector<std::string> names;
        // With the error argument, a folder that cannot be opened gives an empty range instead of
        // an exception, so it is simply passed over.
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            std::string name = entry.path().filename().string();
            // ".aiff" has 5 characters; requiring more leaves out a file with nothing before the
            // ending.
            if (name.size() > 5 && name.ends_with(".aiff")) names.push_back(name.substr(0, name.size() - 5));
        }
        // Sorted within one folder, so the groups keep the order of the folder list.
        std::sort(names.begin(), names.end());
        sounds.insert(sounds.end(), names.begin(), names.end());
    }
    std::string chosen = FileUtilsHost::current()->soundNotification();
    // Moves the chosen sound to the front and keeps the order of the others. If the name is not in
    // the list, nothing moves.
    std::stable_partition(sounds.begin(), sounds.end(), [&](const std::string& name) { return name == chosen; });
    return sounds;
}

void playSentMessage(bool flag) {
    auto host = FileUtilsHost::current();
    if (flag && host->checkMaskedSetting(kSoundEffects)) host->playSound("sent", "caf");
}

// Holds the image types followed by the video types, so a change to either list below belongs here
// too. They are in lower case without a dot, as showPanelWithTypes compares them.
std::vector<std::string> mediaTypes() { return {"png", "tiff", "jpeg", "jpg", "mp4", "mov", "avi"}; }
std::vector<std::string> imageTypes() { return {"png", "tiff", "jpeg", "jpg"}; }
std::vector<std::string> videoTypes() { return {"mp4", "mov", "avi"}; }

// ---- Links and cards -------------------------------------------------------

bool NSStringIsValidEmail(std::string_view text) {
    // The whole text must match .+@([A-Za-z0-9-]+\.)+[A-Za-z]{2}[A-Za-z]*;
    // the domain part holds no "@", so only the last "@" can split it.
    size_t at = text.rfind('@');
    // There must be at least one character before the "@".
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view local = text.substr(0, at);
    for (size_t pos = 0; pos < local.size();)
        if (isLineTerminator(plat::utf8::next(local, pos))) return false;
    std::vector<std::string> labels = split(text.substr(at + 1), '.');
    if (labels.size() < 2) return false;
    const std::string& top = labels.back();
    if (top.size() < 2 || !std::all_of(top.begin(), top.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        return false;
    return std::all_of(labels.begin(), labels.end() - 1, [](const std::string& label) { return isDomainLabel(label); });
}

namespace {

// The scheme a text starts with ("file" of "file:///x"), or none: a host
// and port ("example.test:8080/x") and an e-mail address carry none.
std::optional<std::string> leadingScheme(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A character no scheme may hold, such as "/" or "@", means the colon belongs to something
        // else.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    const size_t portEnd = text.find_first_not_of("0123456789", colon + 1);
    const bool port = portEnd != colon + 1 && (portEnd == std::string::npos || text[portEnd] == '/');
    if (port) return std::nullopt;
    return lowercase(text.substr(0, colon));
}

}  // namespace

void open_link(const std::string& text) {
    // Has to come before the scheme check, which would refuse the card scheme.
    if (startsWith(text, kCardLinkPrefix)) {
        open_card(text.substr(std::strlen(kCardLinkPrefix)));
        return;
    }
    // A link of another scheme (file:, javascript:, a program's own) is not
    // made into a web address: it is not opened at all.
    // Schemes are read in any case ("HTTPS:" is "https:"); the link keeps the case it was written in.
    const auto scheme = leadingScheme(text);
    if (scheme && *scheme != "http" && *scheme != "https" && *scheme != "mailto") {
        LUM_LOG_WARN("a link of scheme \"%s\" is not opened", scheme->substr(0, 32).c_str());
        return;
    }
    std::string link = text;
    if (!scheme) link = NSStringIsValidEmail(link) ? "mailto:" + link : "http://" + link;
    auto host = FileUtilsHost::current();
    host->openURL(link, host->checkMaskedSetting(kOpenLinksInBackground));
}

// Writes numbers as text, the reverse of encodeCard: 255, 16 and 0 give "ff:10:0". The buffer has
// ample room, since a 32-bit value takes at most 8 digits.
std::string decodeCard(const std::vector<uint32_t>& numbers) {
    std::string code;
    char part[16];
    for (size_t i = 0; i < numbers.size(); ++i) {
        std::snprintf(part, sizeof part, "%x", numbers[i]);
        if (i > 0) code += ':';
        code += part;
    }
    return code;
}

std::optional<std::vector<uint32_t>> encodeCard(std::string_view code) {
    std::vector<std::string> parts = split(code, ':');
    // The number of parts is the sole reason for refusal; a part without hexadecimal digits is
    // read as 0.
    if (parts.size() < 3 || parts.size() > 10) return std::nullopt;
    std::vector<uint32_t> numbers;
    for (const std::string& part : parts) numbers.push_back(scanHex(part));
    return numbers;
}

void open_card(const std::string& code) {
    if (encodeCard(code)) FileUtilsHost::current()->showModalProgress();
}

// ---- Zip ---------------------------------------------------------------------

bool zipDirectory(const fs::path& folder, const fs::path& archivePath) {
    std::error_code error;
    // Must be absolute, because zip runs inside the folder and would resolve a relative path from
    // there.
    fs::path archive = fs::absolute(archivePath, error);
    if (error) return false;
    // zip adds to an archive that already exists, so old entries would survive. Removing it before
    // the listing also keeps an archive inside the folder out of its own entries.
    fs::remove(archive, error);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry.path().filename().string());
    if (error) {
        LUM_LOG_ERROR("cannot list %s: %s", folder.c_str(), error.message().c_str());
        return false;
    }
    // Directory order is unspecified; sorting gives zip the names in the same order on each run.
    std::sort(entries.begin(), entries.end());
    // Entries go in as "./name" so that a name starting with "-" is never
    // read as an option; zip drops the "./" from the stored names.
    std::vector<std::string> arguments = {archive.string(), "-r"};
    for (const std::string& name : entries) arguments.push_back("./" + name);
    return runTool("/usr/bin/zip", arguments, folder) == 0;
}

}  // namespace lumoro
