#include "ReceivedJournal.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/SetAside.h"
#include "store/StoreNotices.h"

namespace lumoro {
namespace {

constexpr char kMagic[] = "LUMORO-RJ1\n";
constexpr int64_t kHeaderBytes = 24;
constexpr int64_t kRecordHead = 9;  // length, CRC, state
constexpr uint32_t kLongestPayload = 256 * 1024;
// How much of the file a search for the next record past damage reads at a time.
constexpr int64_t kSearchStep = 64 * 1024;

void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t getU32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{at[i]} << (8 * i);
    return value;
}

uint32_t checksum(uint64_t generation, const std::string& payload) {
    uint8_t stamp[8];
    for (int i = 0; i < 8; ++i) stamp[i] = static_cast<uint8_t>(generation >> (8 * i));
    uLong crc = ::crc32(0L, stamp, sizeof stamp);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()));
    return static_cast<uint32_t>(crc);
}

bool writeAt(int fd, const void* bytes, size_t size, int64_t offset) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, from, size, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        from += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

bool readAt(int fd, void* bytes, size_t size, int64_t offset) {
    auto* into = static_cast<uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

int64_t sizeOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : 0;
}

bool plausibleLength(uint32_t length) { return length > 0 && length <= kLongestPayload; }

struct Record {
    std::string payload;
    bool written = false;
};

// The record at `offset` when it checks under `generation`.
std::optional<Record> recordAt(int fd, int64_t offset, uint64_t generation, int64_t fileSize) {
    uint8_t head[kRecordHead];
    if (offset + kRecordHead > fileSize || !readAt(fd, head, sizeof head, offset)) return std::nullopt;
    const uint32_t length = getU32(head);
    if (!plausibleLength(length) || offset + kRecordHead + length > fileSize || head[8] > 1) return std::nullopt;
    Record record{std::string(length, '\0'), head[8] == 1};
    if (!readAt(fd, record.payload.data(), length, offset + kRecordHead)) return std::nullopt;
    if (checksum(generation, record.payload) != getU32(head + 4)) return std::nullopt;
    return record;
}

// The first place from `offset` on where a record checks; `fileSize` when none.
// A payload is JSON text, which holds no zero bytes, so no length read inside
// one is plausible: a record is found only where one was written.
int64_t nextRecord(int fd, int64_t offset, uint64_t generation, int64_t fileSize) {
    std::string window;
    for (int64_t from = offset; from + kRecordHead <= fileSize; from += kSearchStep) {
        const int64_t size = std::min<int64_t>(kSearchStep + 3, fileSize - from);
        window.resize(static_cast<size_t>(size));
        if (!readAt(fd, window.data(), window.size(), from)) return fileSize;
        const auto* bytes = reinterpret_cast<const uint8_t*>(window.data());
        for (int64_t at = 0; at + 4 <= size && at < kSearchStep; ++at) {
            if (plausibleLength(getU32(bytes + at)) && recordAt(fd, from + at, generation, fileSize)) return from + at;
        }
    }
    return fileSize;
}

// The end of the last byte that is not zero in [from, to); `from` when none.
// (A search past the last record: its room is mostly zeros.)
int64_t endOfWrittenBytes(int fd, int64_t from, int64_t to) {
    int64_t end = from;
    std::string window;
    for (int64_t at = from; at < to; at += kSearchStep) {
        window.resize(static_cast<size_t>(std::min(kSearchStep, to - at)));
        if (!readAt(fd, window.data(), window.size(), at)) break;
        const size_t last = window.find_last_not_of('\0');
        if (last != std::string::npos) end = at + static_cast<int64_t>(last) + 1;
    }
    return end;
}

bool linkOrNoPlainFile(const std::filesystem::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

void tell(std::string title, std::string text) {
    StoreNotices::shared().post(StoreNotice::Kind::StoreSetAside, std::move(title), std::move(text));
}

}  // namespace

ReceivedJournal::ReceivedJournal(std::filesystem::path file, const std::atomic<bool>* stop)
    : file_(std::move(file)), stop_(stop) {
    if (!openFile()) return;
    uint8_t header[kHeaderBytes] = {};
    if (readAt(fd_, header, sizeof header, 0) && std::memcmp(header, kMagic, sizeof kMagic - 1) == 0) {
        generation_ = 0;
        for (int i = 0; i < 8; ++i) generation_ |= uint64_t{header[16 + i]} << (8 * i);
        readWaiting();
        if (stopped_) return;
    } else if (writable_ && !(headerWritten_ = writeHeader())) {
        LUM_LOG_ERROR("the journal of received messages %s cannot be written: %s", file_.c_str(), std::strerror(errno));
    }
    if (!writable_) moveIntoNewJournal();
    if (writable_) reserveRoom();
}

ReceivedJournal::~ReceivedJournal() {
    if (fd_ >= 0) ::close(fd_);
}

// Opens the journal without following a link at its name; a link or anything
// but a plain file there is set aside, and a journal that cannot be opened
// for writing is opened for reading.
bool ReceivedJournal::openFile() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | kFlags, S_IRUSR | S_IWUSR);
        writable_ = fd_ >= 0;
        if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) fd_ = ::open(file_.c_str(), O_RDONLY | kFlags);
        struct stat status {};
        if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) return true;
        const int failure = errno;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        writable_ = false;
        if (!linkOrNoPlainFile(file_)) {
            LUM_LOG_ERROR("the journal of received messages %s cannot be opened: %s", file_.c_str(),
                          std::strerror(failure));
            return false;
        }
        const auto aside = plat::setAside(file_);
        if (!aside) return false;
        LUM_LOG_ERROR("a link or other non-file at the journal's name %s was moved aside to %s, not followed",
                      file_.c_str(), aside->c_str());
        tell("The message journal was replaced by something else",
             "A link or other non-file stood where Lumoro Phone keeps received messages it cannot save yet (" +
                 file_.string() + "). It was not followed and is kept as " + aside->string() +
                 "; a new journal is started in its place.");
    }
    return false;
}

void ReceivedJournal::reserveRoom() {
    // The room is taken now, while the disk has it: a full disk later still
    // takes messages into it.
    struct stat status {};
    if (::fstat(fd_, &status) == 0) allocated_ = std::min<int64_t>(status.st_blocks * 512, status.st_size);
    if (allocated_ < kReservedBytes) {
        const int reserved = ::posix_fallocate(fd_, 0, kReservedBytes);
        if (reserved != 0)
            LUM_LOG_WARN("no room could be reserved for the journal of received messages: %s", std::strerror(reserved));
        else
            allocated_ = kReservedBytes;
    }
}

bool ReceivedJournal::keepsRoomFor(int64_t bytes) {
    if (fd_ < 0) return false;
    if (end_ + bytes <= allocated_) return true;
    const int64_t wanted = end_ + bytes + kReservedBytes;
    const int reserved = ::posix_fallocate(fd_, 0, wanted);
    if (reserved != 0) {
        LUM_LOG_WARN("the journal of received messages %s cannot grow: %s", file_.c_str(), std::strerror(reserved));
        return false;
    }
    allocated_ = wanted;
    return true;
}

bool ReceivedJournal::writeHeader() {
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, kMagic, sizeof kMagic - 1);
    for (int i = 0; i < 8; ++i) header[16 + i] = static_cast<uint8_t>(generation_ >> (8 * i));
    end_ = kHeaderBytes;
    return writeAt(fd_, header, sizeof header, 0) && ::fdatasync(fd_) == 0;
}

// Record by record, holding one payload at a time. Past bytes that do not
// check the next record is searched for; the bytes skipped are kept aside.
// Emptying zeroes the records, so anything but zeros after the last record
// is a record damaged or torn, and kept aside too.
void ReceivedJournal::readWaiting() {
    const int64_t fileSize = sizeOf(fd_);
    int64_t offset = kHeaderBytes;
    end_ = offset;
    while (offset + kRecordHead <= fileSize) {
        if (stop_ && stop_->load(std::memory_order_relaxed)) {
            stopped_ = true;
            return;
        }
        const std::optional<Record> record = recordAt(fd_, offset, generation_, fileSize);
        if (!record) {
            const int64_t next = nextRecord(fd_, offset + 1, generation_, fileSize);
            const int64_t damagedEnd = next < fileSize ? next : endOfWrittenBytes(fd_, offset, fileSize);
            if (damagedEnd > offset) keepDamagedAside(offset, damagedEnd);
            offset = next;
            continue;
        }
        if (!record->written) waiting_.emplace(offset, static_cast<uint32_t>(record->payload.size()));
        offset += kRecordHead + static_cast<int64_t>(record->payload.size());
        end_ = offset;
    }
    if (waiting_.empty() && end_ > kHeaderBytes && writable_) empty();
}

// Copied, not cut out: the journal's records stay where they are. The copy's
// name says which generation and place it came from, so a journal read again
// before it is emptied makes no second copy and no second notice.
void ReceivedJournal::keepDamagedAside(int64_t from, int64_t to) {
    const std::string aside =
        file_.string() + ".damaged-" + std::to_string(generation_) + "-" + std::to_string(from);
    LUM_LOG_ERROR("%lld bytes at %lld of the journal of received messages %s do not read as a record; skipped",
                  static_cast<long long>(to - from), static_cast<long long>(from), file_.c_str());
    const int out = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (out < 0) {
        if (errno != EEXIST) LUM_LOG_ERROR("the damaged bytes cannot be kept in %s: %s", aside.c_str(), std::strerror(errno));
        return;
    }
    std::string bytes(static_cast<size_t>(to - from), '\0');
    const bool kept = readAt(fd_, bytes.data(), bytes.size(), from) && writeAt(out, bytes.data(), bytes.size(), 0) &&
                      ::fsync(out) == 0;
    ::close(out);
    if (!kept) {
        LUM_LOG_ERROR("the damaged bytes could not be copied to %s", aside.c_str());
        return;
    }
    tell("A damaged part of the message journal is set aside",
         "Part of " + file_.string() + ", where Lumoro Phone keeps received messages it could not save yet, is "
         "damaged and does not read as messages; it is kept in " + aside +
         ". The messages before and after it are saved as usual.");
}

// A journal this program cannot write is read all the same: its records move
// into a new journal (written as usual, emptied once stored) and the old file
// is set aside. Where no new file can be made the old one is only read.
void ReceivedJournal::moveIntoNewJournal() {
    const auto aside = plat::setAside(file_);
    if (!aside) {
        LUM_LOG_ERROR("the journal of received messages %s cannot be written; its %zu records are read and it is left "
                      "as it is", file_.c_str(), waiting_.size());
        return;
    }
    const int oldFd = fd_;
    const std::map<int64_t, uint32_t> oldWaiting = std::move(waiting_);
    waiting_.clear();
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd_ < 0 || !writeHeader()) {
        LUM_LOG_ERROR("no new journal of received messages can be made at %s: %s", file_.c_str(), std::strerror(errno));
        if (fd_ >= 0) ::close(fd_);
        fd_ = oldFd;
        waiting_ = oldWaiting;
        return;
    }
    writable_ = true;
    const int64_t oldSize = sizeOf(oldFd);
    size_t moved = 0;
    for (const auto& [offset, length] : oldWaiting) {
        const std::optional<Record> record = recordAt(oldFd, offset, generation_, oldSize);
        if (record && writeRecord(record->payload)) ++moved;
    }
    ::close(oldFd);
    if (::fdatasync(fd_) != 0) LUM_LOG_ERROR("the new journal %s could not be synced", file_.c_str());
    LUM_LOG_WARN("the journal of received messages could not be written; its %zu waiting records moved into a new "
                 "one, the old file is kept as %s", moved, aside->c_str());
}

std::vector<ReceivedJournal::Entry> ReceivedJournal::waiting() const {
    std::vector<Entry> entries;
    entries.reserve(waiting_.size());
    for (const auto& [offset, length] : waiting_) entries.push_back({offset, length});
    return entries;
}

std::optional<std::string> ReceivedJournal::payloadOf(int64_t offset) const {
    const auto found = waiting_.find(offset);
    if (fd_ < 0 || found == waiting_.end()) return std::nullopt;
    std::optional<Record> record = recordAt(fd_, offset, generation_, sizeOf(fd_));
    if (!record || record->payload.size() != found->second) return std::nullopt;
    return std::move(record->payload);
}

std::optional<int64_t> ReceivedJournal::writeRecord(const std::string& payload) {
    std::string record(kRecordHead, '\0');
    auto* head = reinterpret_cast<uint8_t*>(record.data());
    putU32(head, static_cast<uint32_t>(payload.size()));
    putU32(head + 4, checksum(generation_, payload));
    record += payload;
    if (!writeAt(fd_, record.data(), record.size(), end_)) return std::nullopt;
    const int64_t offset = end_;
    end_ += static_cast<int64_t>(record.size());
    waiting_.emplace(offset, static_cast<uint32_t>(payload.size()));
    return offset;
}

std::optional<ReceivedJournal::Entry> ReceivedJournal::append(const std::string& payload) {
    if (!usable() || payload.empty() || payload.size() > kLongestPayload) return std::nullopt;
    if (!headerWritten_ && !(headerWritten_ = writeHeader())) {
        LUM_LOG_ERROR("a received message could not be written to the journal %s: its header cannot be written: %s",
                      file_.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    const std::optional<int64_t> offset = writeRecord(payload);
    if (!offset || ::fdatasync(fd_) != 0) {
        LUM_LOG_ERROR("a received message could not be written to the journal %s: %s", file_.c_str(),
                      std::strerror(errno));
        if (offset) waiting_.erase(*offset);
        return std::nullopt;
    }
    return Entry{*offset, static_cast<uint32_t>(payload.size())};
}

void ReceivedJournal::markWritten(int64_t offset) {
    if (waiting_.erase(offset) == 0) return;
    // Not synced: a record marked too late is read again after a crash and
    // its message found already stored by its id.
    const uint8_t written = 1;
    if (writable_) writeAt(fd_, &written, 1, offset + 8);
    if (waiting_.empty() && writable_) empty();
}

// The new generation first, so no record reads again, then the records are
// zeroed in their room (which stays allocated).
void ReceivedJournal::empty() {
    const int64_t used = endOfWrittenBytes(fd_, end_, sizeOf(fd_));
    ++generation_;
    if (!writeHeader()) {
        LUM_LOG_ERROR("the journal of received messages %s cannot be emptied", file_.c_str());
        return;
    }
    if (used <= kHeaderBytes) return;
    if (::fallocate(fd_, FALLOC_FL_ZERO_RANGE | FALLOC_FL_KEEP_SIZE, kHeaderBytes, used - kHeaderBytes) == 0) return;
    const std::string zeros(static_cast<size_t>(std::min(kSearchStep, used - kHeaderBytes)), '\0');
    for (int64_t at = kHeaderBytes; at < used; at += kSearchStep) {
        if (!writeAt(fd_, zeros.data(), static_cast<size_t>(std::min(kSearchStep, used - at)), at)) {
            LUM_LOG_WARN("the emptied journal of received messages %s could not be zeroed", file_.c_str());
            return;
        }
    }
}

}  // namespace lumoro
