#pragma once
// Where secrets live: account passwords, tokens, SIP passwords, outside-account
// and group passwords. Never in a table column, never in a log line.
//
// Two backends: the desktop's Secret Service (when a session bus offers an
// unlocked default collection), otherwise a file only the user can read
// (0600) holding the secrets encrypted with AES-256-GCM under a random key
// kept in a separate 0600 key file in the configuration folder.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lumoro {

// The kinds of secret, each its own service name. Items are keyed by the
// decimal row id they belong to.
namespace secret_kind {
inline constexpr const char* kAccountPassword = "Lumoro Phone account password";
inline constexpr const char* kAccessToken = "Lumoro Phone access token";
inline constexpr const char* kRefreshToken = "Lumoro Phone refresh token";
inline constexpr const char* kSipPassword = "Lumoro Phone SIP password";
inline constexpr const char* kThirdPartyPassword = "Lumoro Phone outside-account password";
inline constexpr const char* kGroupPassword = "Lumoro Phone group password";
}  // namespace secret_kind

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Replaces the item of (service, account). Answers false (and logs, without
    // the secret) when the backend refuses.
    virtual bool store(const std::string& service, const std::string& account, const std::string& secret) = 0;
    // The stored secret, or nullopt when there is none or it cannot be read.
    virtual std::optional<std::string> find(const std::string& service, const std::string& account) = 0;
    // Removes the item; answers true when none is left.
    virtual bool remove(const std::string& service, const std::string& account) = 0;
    // "secret-service" or "file".
    virtual std::string backendName() const = 0;

    // Several changes kept together: a backend that rewrites all its secrets
    // for every change holds the changes made while a batch is open (finds
    // see them) and writes them in one durable write when the outermost batch
    // ends; until then what was stored before stays as it was. A batch ending
    // `Behind` hands that write to the write queue (plat::WriteQueue): finds
    // answer the new secrets at once, and flush() waits for the file.
    class Batch {
    public:
        enum class Write { Now, Behind };
        explicit Batch(SecretStore& secrets, Write write = Write::Now) : secrets_(secrets), write_(write) {
            secrets_.beginBatch();
        }
        ~Batch() { secrets_.endBatch(write_); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SecretStore& secrets_;
        Write write_;
    };

    // Waits for the writes handed to the write queue; a write that failed
    // there is tried once more. Answers false (and logs) when the secrets
    // held in memory are still not stored.
    virtual bool flush() { return true; }

    // The Secret Service when it is usable now, otherwise the file backend at
    // its standard place.
    static std::shared_ptr<SecretStore> openDefault();
    static std::shared_ptr<SecretStore> openFile(std::filesystem::path secretsFile, std::filesystem::path keyFile);
    // nullptr when no session bus offers an unlocked Secret Service collection.
    static std::shared_ptr<SecretStore> openSecretService();

    static std::filesystem::path defaultSecretsFile();  // <data>/Lumoro Phone/secrets.dat
    static std::filesystem::path defaultKeyFile();      // <config>/Lumoro Phone/secrets.key

protected:
    // Each item of the desktop's store is written on its own: nothing to hold.
    virtual void beginBatch() {}
    // Answers false (and logs) when the held changes could not be written.
    virtual bool endBatch(Batch::Write) { return true; }
};

}  // namespace lumoro
