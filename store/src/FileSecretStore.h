#pragma once
// The secret store's file backend: one file, mode 0600, holding every secret
// sealed with AES-256-GCM; the random 256-bit key lives in its own 0600 file in
// another folder, so the data folder alone reveals nothing. The file is read
// for every operation (another process may have changed it) and replaced
// atomically (temporary file, fsync, rename) on every change, or once at the
// end of a batch, which reads the file once and holds the items in memory
// meanwhile. Storing a
// secret that is already there writes nothing. A batch written behind keeps
// its items in memory, answering from them, until the write queue has put
// them in the file.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/Value.h"
#include "store/SecretStore.h"

namespace lumoro {

class FileSecretStore : public SecretStore {
public:
    FileSecretStore(std::filesystem::path secretsFile, std::filesystem::path keyFile);
    // Waits for the writes it handed to the write queue (see flush()).
    ~FileSecretStore() override;

    bool store(const std::string& service, const std::string& account, const std::string& secret) override;
    std::optional<std::string> find(const std::string& service, const std::string& account) override;
    bool remove(const std::string& service, const std::string& account) override;
    std::string backendName() const override { return "file"; }
    bool flush() override;

protected:
    void beginBatch() override;
    bool endBatch(Batch::Write write) override;

private:
    // The stored items ({service: {account: secret}}). A file that is damaged
    // or does not open with our key is moved aside and answers no items;
    // nullopt when the file cannot be read at all or moved (nothing is then
    // written over it).
    std::optional<plat::Value> load();
    // The items as the file holds them now.
    std::optional<plat::Value> readItems();
    bool setAside(const std::filesystem::path& file, const char* reason);
    // The items in the file now, replacing what the write queue still holds.
    bool save(const plat::Value& items);
    // The items in the file a moment later, from the write queue.
    void saveBehind(plat::Value items);
    bool writeItems(const plat::Value& items);
    // Saves now, or keeps the items for the end of the open batch.
    bool commit(plat::Value items);
    std::optional<std::vector<uint8_t>> key(bool createWhenMissing);

    std::filesystem::path secretsFile_;
    std::filesystem::path keyFile_;
    std::mutex mutex_;
    int openBatches_ = 0;
    // The items as the open batch sees them (read once), as they were when
    // it read them, and whether the batch changed them and has not written
    // them yet.
    std::optional<plat::Value> held_;
    std::optional<plat::Value> heldAsRead_;
    bool heldChanged_ = false;
    // The items handed to the write queue and not yet in the file: what the
    // store answers from meanwhile.
    std::optional<plat::Value> unwritten_;
    // Writes are numbered as they begin; one on the write queue is skipped
    // when a later one reached the file first.
    uint64_t writesBegun_ = 0;
    int queuedWrites_ = 0;
    std::condition_variable queuedWritesEnded_;
    // One write of the file at a time; mutex_ is never taken while it is held.
    std::mutex fileMutex_;
    uint64_t lastWritten_ = 0;
};

}  // namespace lumoro
