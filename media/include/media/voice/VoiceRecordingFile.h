#pragma once
// Where a voice recording is written: a fresh file made exclusively (mode
// 0600) under a random name in the user's own cache folder, so that no
// other account can foresee, replace or read it and two recordings never
// share a file.

#include <filesystem>
#include <optional>
#include <string>

namespace lumoro {

namespace voice_files {

// "<caches>/Lumoro Phone/voice" (mode 0700), made when missing.
std::filesystem::path recordingFolder();
// A new empty file "voice-<uuid>.wav" in `folder`, created with O_EXCL and
// mode 0600; none (with `error` set) when it cannot be made.
std::optional<std::filesystem::path> createRecordingFile(const std::filesystem::path& folder, std::string& error);

}  // namespace voice_files

}  // namespace lumoro
