#pragma once
// Received messages the store could not take (disk full, read-only, locked,
// damaged), kept in a small file beside it until they are written.
//
// The file is reserved at open (kReservedBytes, allocated on the disk), so
// that a full disk still takes the messages into the reserved room. Layout:
// a 24-byte header ("LUMORO-RJ1\n", padding, the 64-bit generation at 16),
// then records: a 32-bit length, the CRC-32 of the generation and the
// payload, a state byte (0 waiting, 1 written to the store) and the payload
// (JSON). The first record that does not check ends the list, and emptying
// the journal moves the generation on, so records of an earlier generation
// left further on never read again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumoro {

class ReceivedJournal {
public:
    static constexpr const char* kFileName = "received-messages.journal";
    static constexpr int64_t kReservedBytes = 1 << 20;

    struct Entry {
        int64_t offset = 0;  // where its record starts
        std::string payload;
    };

    // Opens or makes the journal, reserving its room; a file that cannot be
    // opened leaves the journal unusable (every append answers false, logged).
    explicit ReceivedJournal(std::filesystem::path file);
    ~ReceivedJournal();
    ReceivedJournal(const ReceivedJournal&) = delete;
    ReceivedJournal& operator=(const ReceivedJournal&) = delete;

    const std::filesystem::path& path() const { return file_; }
    bool usable() const { return fd_ >= 0; }

    // The records still waiting, in the order they were appended.
    const std::vector<Entry>& waiting() const { return waiting_; }
    // Appends and syncs a record; its entry, or none when it could not be
    // written (the caller keeps the message in memory).
    std::optional<Entry> append(const std::string& payload);
    // Whether `bytes` more fit into room allocated on the disk, allocating
    // more (kReservedBytes beyond them) when less is left; false for a journal
    // that cannot be written or a disk that gives no more room.
    bool keepsRoomFor(int64_t bytes);
    // Marks a record written to the store; once none waits the journal is emptied.
    void markWritten(int64_t offset);

private:
    void readWaiting();
    bool writeHeader();
    void empty();

    std::filesystem::path file_;
    int fd_ = -1;
    uint64_t generation_ = 1;
    int64_t end_ = 0;
    int64_t allocated_ = 0;  // bytes of the file known to have room on the disk
    std::vector<Entry> waiting_;
};

}  // namespace lumoro
