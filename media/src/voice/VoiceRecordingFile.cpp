/*
 * Creates empty recording files under random names in a voice folder inside the app's cache
 * folder, open to the owner only.
 */
#include "media/voice/VoiceRecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/SecureRandom.h"
#include "platform/core/StandardFolders.h"

namespace lumoro::voice_files {

namespace fs = std::filesystem;

namespace {

std::string randomName() {
    static const char* digits = "0123456789abcdef";
    std::string name = "voice-";
    uint8_t bytes[16];
    secureRandomBytes(bytes, sizeof bytes);
    for (uint8_t byte : bytes) {
        // Each byte gives two digits, high half first: 0xa7 becomes a7, so 16 bytes make 32
        // digits.
        name += digits[byte >> 4];
        name += digits[byte & 15];
    }
    return name + ".wav";
}

}  // namespace

fs::path recordingFolder() {
    const fs::path folder = plat::folders::caches() / plat::folders::kAppFolderName / "voice";
    std::error_code error;
    // Does not throw; if the folder is missing, the open in createRecordingFile fails and reports
    // it.
    fs::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

std::optional<fs::path> createRecordingFile(const fs::path& folder, std::string& error) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const fs::path path = folder / randomName();
        // O_EXCL makes creation fail if the name is taken, so an existing file or link is never
        // reused.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name clash is worth another try; other errors would just repeat.
        if (errno != EEXIST) {
            error = "cannot create " + path.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    error = "no fresh recording name in " + folder.string();
    return std::nullopt;
}

}  // namespace lumoro::voice_files
