#pragma once
// The optional audio-processing library whose processing function becomes the
// engine's PCM processing hook. It is off by default; when switched on it is
// loaded only from the installation's library folder or from an explicit
// path setting, and only when the file and its folder belong to the user (or
// to root) and nobody else may write them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace plat {
class UserDefaults;
}

namespace lumoro {

class AudioProcessingLibrary {
public:
    // User-defaults keys: the switch (off unless true) and an explicit library path.
    static constexpr const char* kEnabledKey = "AudioProcessingEnabled";
    static constexpr const char* kPathKey = "AudioProcessingLibraryPath";
    static constexpr const char* kFileName = "libaudio_processing.so";
    static constexpr int32_t kSampleRate = 8000;

    static AudioProcessingLibrary& shared();

    // Unloads a loaded library, then loads the chosen one and resolves its
    // three functions; true when all three were found (APM_Init is then
    // called; its failure is only logged).
    bool dlLoad(const plat::UserDefaults& defaults);
    void unload();
    bool loaded() const;

    // The file the settings choose: the explicit path, else the one in the
    // installation's library folder; none while switched off.
    static std::optional<std::filesystem::path> chosenPath(const plat::UserDefaults& defaults);
    // "<folder of the executable>/../lib/lumoro-phone".
    static std::filesystem::path installLibraryFolder();
    // Whether the file may be loaded; the reason when not.
    static bool ownerChecked(const std::filesystem::path& file, std::string& why);

    // The hook: the library's processing when resolved, else nothing (the
    // output is left as it was).
    static void process(const int16_t* in, int32_t count, int16_t* out);

private:
    AudioProcessingLibrary() = default;
};

}  // namespace lumoro
