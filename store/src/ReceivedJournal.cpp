#include "ReceivedJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace lumoro {
namespace {

constexpr char kMagic[] = "LUMORO-RJ1\n";
constexpr int64_t kHeaderBytes = 24;
constexpr int64_t kRecordHead = 9;  // length, CRC, state
constexpr uint32_t kLongestPayload = 256 * 1024;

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

}  // namespace

ReceivedJournal::ReceivedJournal(std::filesystem::path file) : file_(std::move(file)) {
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd_ < 0) {
        LUM_LOG_ERROR("the journal of received messages %s cannot be opened: %s", file_.c_str(), std::strerror(errno));
        return;
    }
    uint8_t header[kHeaderBytes] = {};
    if (readAt(fd_, header, sizeof header, 0) && std::memcmp(header, kMagic, sizeof kMagic - 1) == 0) {
        generation_ = 0;
        for (int i = 0; i < 8; ++i) generation_ |= uint64_t{header[16 + i]} << (8 * i);
        readWaiting();
    } else if (!writeHeader()) {
        LUM_LOG_ERROR("the journal of received messages %s cannot be written: %s", file_.c_str(), std::strerror(errno));
    }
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

ReceivedJournal::~ReceivedJournal() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReceivedJournal::writeHeader() {
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, kMagic, sizeof kMagic - 1);
    for (int i = 0; i < 8; ++i) header[16 + i] = static_cast<uint8_t>(generation_ >> (8 * i));
    end_ = kHeaderBytes;
    return writeAt(fd_, header, sizeof header, 0) && ::fdatasync(fd_) == 0;
}

void ReceivedJournal::readWaiting() {
    int64_t offset = kHeaderBytes;
    while (true) {
        uint8_t head[kRecordHead];
        if (!readAt(fd_, head, sizeof head, offset)) break;
        const uint32_t length = getU32(head);
        if (length == 0 || length > kLongestPayload) break;
        std::string payload(length, '\0');
        if (!readAt(fd_, payload.data(), length, offset + kRecordHead)) break;
        if (checksum(generation_, payload) != getU32(head + 4)) break;
        if (head[8] == 0) waiting_.push_back({offset, std::move(payload)});
        offset += kRecordHead + length;
    }
    end_ = offset;
    if (waiting_.empty() && end_ > kHeaderBytes) empty();
}

std::optional<ReceivedJournal::Entry> ReceivedJournal::append(const std::string& payload) {
    if (fd_ < 0 || payload.empty() || payload.size() > kLongestPayload) return std::nullopt;
    std::string record(kRecordHead, '\0');
    auto* head = reinterpret_cast<uint8_t*>(record.data());
    putU32(head, static_cast<uint32_t>(payload.size()));
    putU32(head + 4, checksum(generation_, payload));
    record += payload;
    if (!writeAt(fd_, record.data(), record.size(), end_) || ::fdatasync(fd_) != 0) {
        LUM_LOG_ERROR("a received message could not be written to the journal %s: %s", file_.c_str(),
                      std::strerror(errno));
        return std::nullopt;
    }
    Entry entry{end_, payload};
    end_ += static_cast<int64_t>(record.size());
    waiting_.push_back(entry);
    return entry;
}

void ReceivedJournal::markWritten(int64_t offset) {
    auto found = std::find_if(waiting_.begin(), waiting_.end(), [&](const Entry& e) { return e.offset == offset; });
    if (found == waiting_.end()) return;
    waiting_.erase(found);
    const uint8_t written = 1;
    // Not synced: a record marked too late is read again after a crash and
    // its message found already stored by its id.
    writeAt(fd_, &written, 1, offset + 8);
    if (waiting_.empty()) empty();
}

void ReceivedJournal::empty() {
    ++generation_;
    if (!writeHeader()) LUM_LOG_ERROR("the journal of received messages %s cannot be emptied", file_.c_str());
}

}  // namespace lumoro
