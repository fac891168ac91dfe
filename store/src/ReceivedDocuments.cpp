#include "store/ReceivedDocuments.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/MoveIntoPlace.h"
#include "platform/core/Value.h"
#include "store/CardFolders.h"

namespace lumoro {

namespace fs = std::filesystem;

namespace {

constexpr int kMessageFiles = 13;
constexpr int kMostNumbers = 1000;

// The longest extension kept whole when a name is shortened ("tar.gz" is two).
constexpr size_t kLongestExtension = 16;
// A file system that cannot say its longest name gets the common one.
constexpr long kUsualNameMax = 255;
constexpr size_t kTemporaryTail = 16;

// Where the extension of `name` starts (its last dot), or npos when it has
// none worth keeping.
size_t extensionAt(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot > kLongestExtension) return std::string::npos;
    return dot;
}

// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string cutToBytes(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// "plan.pdf" numbered 2 is "plan (2).pdf"; "notes" numbered 2 is "notes (2)".
// A name longer than `longest` bytes loses the end of its stem, never its
// extension or number.
std::string numbered(const std::string& name, int number, size_t longest) {
    const size_t dot = extensionAt(name);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::string suffix = number == 0 ? std::string() : " (" + std::to_string(number) + ")";
    const size_t room = longest > suffix.size() + extension.size() ? longest - suffix.size() - extension.size() : 1;
    return cutToBytes(stem, room) + suffix + extension;
}

// A name starting with a dot would be a hidden file, and in the home folder
// one the shell or the desktop reads at log-in (".profile"): it loses its dots.
std::string visibleName(const std::string& name) {
    const size_t first = name.find_first_not_of('.');
    return first == std::string::npos ? std::string() : name.substr(first);
}

// The longest name a document gets in `folder`: what its file system takes,
// less room for the temporary name the download is written under beside it
// ("<name>.<n>.part").
size_t longestNameIn(const plat::FolderDescriptor& folder) {
    const long longest = ::fpathconf(folder.fd(), _PC_NAME_MAX);
    return static_cast<size_t>(longest > 0 ? longest : kUsualNameMax) - kTemporaryTail;
}

plat::Value readIndex(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return plat::Value::object();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<plat::Value> index = plat::readJson(text);
    if (!index || !index->is_object()) {
        LUM_LOG_WARN("the index of received documents is unreadable and starts again");
        return plat::Value::object();
    }
    return *index;
}

}  // namespace

ReceivedDocuments& ReceivedDocuments::shared() {
    static ReceivedDocuments documents(card_folders::getFolderPathForFileType(kMessageFiles) /
                                       "received-documents.json");
    return documents;
}

std::optional<fs::path> ReceivedDocuments::reserve(const fs::path& folder, const std::string& name) const {
    std::optional<ReservedDocument> reserved = reserveOpen(folder, name);
    if (!reserved) return std::nullopt;
    return folder / reserved->name;
}

std::optional<ReservedDocument> ReceivedDocuments::reserveOpen(const fs::path& folder, const std::string& name) const {
    if (name.empty() || card_folders::bareFileName(name) != name) {
        LUM_LOG_WARN("a received document's name is no bare file name: it is not saved");
        return std::nullopt;
    }
    const std::string visible = visibleName(name);
    if (visible.empty()) {
        LUM_LOG_WARN("a received document's name is only dots: it is not saved");
        return std::nullopt;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    plat::FolderDescriptorPtr open = plat::FolderDescriptor::open(folder, error);
    if (!open) {
        LUM_LOG_ERROR("a received document cannot be saved in %s: %s", folder.c_str(), error.message().c_str());
        return std::nullopt;
    }
    const size_t longest = longestNameIn(*open);
    for (int number = 0; number < kMostNumbers; ++number) {
        std::string candidate = numbered(visible, number, longest);
        // A link planted at the name is a name taken, never followed.
        const int fd = open->createNew(candidate, 0644);
        if (fd >= 0) {
            ::close(fd);
            return ReservedDocument{std::move(open), std::move(candidate)};
        }
        if (errno != EEXIST) {
            LUM_LOG_ERROR("a received document cannot be saved in %s: %s", folder.c_str(), std::strerror(errno));
            return std::nullopt;
        }
    }
    LUM_LOG_ERROR("a received document cannot be saved in %s: every numbered name is taken", folder.c_str());
    return std::nullopt;
}

plat::Value& ReceivedDocuments::index() const {
    if (!index_) index_ = readIndex(indexFile_);
    return *index_;
}

void ReceivedDocuments::remember(const std::string& remoteName, const fs::path& file) {
    std::lock_guard lock(mutex_);
    plat::Value& index = this->index();
    index[remoteName] = file.string();
    std::error_code error;
    fs::create_directories(indexFile_.parent_path(), error);
    const fs::path part = indexFile_.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << plat::writeJson(index);
        if (!out.flush()) {
            LUM_LOG_ERROR("the index of received documents cannot be written");
            fs::remove(part, error);
            return;
        }
    }
    if (!plat::moveIntoPlace(part, indexFile_, error)) {
        LUM_LOG_ERROR("the index of received documents cannot be written: %s", error.message().c_str());
        fs::remove(part, error);
    }
}

std::optional<fs::path> ReceivedDocuments::fileOf(const std::string& remoteName) const {
    if (remoteName.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    plat::Value& kept = index();
    const plat::Value entry = kept.value(remoteName, plat::Value());
    if (!entry.is_string()) return std::nullopt;
    const fs::path file = entry.get<std::string>();
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        // Said once: the rows ask again at every redraw.
        LUM_LOG_WARN("the received document %s is no longer at %s", remoteName.c_str(), file.c_str());
        kept.erase(remoteName);
        return std::nullopt;
    }
    return file;
}

}  // namespace lumoro
