#pragma once
// Received messages the store could not take (disk full, read-only, locked,
// damaged), kept in a small file beside it until they are written.
//
// The file is reserved at open (kReservedBytes, allocated on the disk), so
// that a full disk still takes the messages into the reserved room. Layout:
// a 24-byte header ("LUMORO-RJ1\n", padding, the 64-bit generation at 16),
// then records: a 32-bit length, the CRC-32 of the generation and the
// payload, a state byte (0 waiting, 1 written to the store) and the payload
// (JSON). Emptying the journal moves the generation on, so records of an
// earlier generation left further on never read again.
//
// The journal is never followed through a link at its name, nor opened when
// it is no plain file: such a thing is set aside and a new journal starts.
// Bytes between records that do not check (a damaged record) are skipped,
// copied aside for a look by hand, and the records after them still read.
// A journal that cannot be written is still read: its records move into a
// new journal and the old file is set aside. Only the records' places are
// held in memory; their payloads are read when asked for.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumoro {

class ReceivedJournal {
public:
    static constexpr const char* kFileName = "received-messages.journal";
    static constexpr int64_t kReservedBytes = 1 << 20;

    struct Entry {
        int64_t offset = 0;   // where its record starts
        uint32_t length = 0;  // of its payload
    };

    // Opens or makes the journal, reserving its room; a file that cannot be
    // opened leaves the journal unusable (every append answers false, logged).
    // Reading its records stops early once `stop` is set (a quit): such a
    // journal is left as it was, to be read whole at the next open.
    explicit ReceivedJournal(std::filesystem::path file, const std::atomic<bool>* stop = nullptr);
    ~ReceivedJournal();
    ReceivedJournal(const ReceivedJournal&) = delete;
    ReceivedJournal& operator=(const ReceivedJournal&) = delete;

    const std::filesystem::path& path() const { return file_; }
    // Read whole (not stopped early).
    bool read() const { return !stopped_; }
    // Appends can be written.
    bool usable() const { return fd_ >= 0 && writable_; }

    // The records still waiting, in the order they were appended.
    std::vector<Entry> waiting() const;
    // The payload of a waiting record, read from the file; none when it no
    // longer reads as written.
    std::optional<std::string> payloadOf(int64_t offset) const;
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
    bool openFile();
    void readWaiting();
    void keepDamagedAside(int64_t from, int64_t to);
    void moveIntoNewJournal();
    // Writes a record at the end without syncing; its offset.
    std::optional<int64_t> writeRecord(const std::string& payload);
    void reserveRoom();
    bool writeHeader();
    void empty();

    std::filesystem::path file_;
    const std::atomic<bool>* stop_ = nullptr;
    bool stopped_ = false;
    int fd_ = -1;
    bool writable_ = false;
    // False while the header could not be written (a full disk at start): the
    // first record writes it first, so no record goes into a file that would
    // not read as a journal at the next start.
    bool headerWritten_ = true;
    uint64_t generation_ = 1;
    int64_t end_ = 0;
    int64_t allocated_ = 0;  // bytes of the file known to have room on the disk
    std::map<int64_t, uint32_t> waiting_;  // offset -> payload length
};

}  // namespace lumoro
