/*
 * Loads an optional shared library at run time and hands blocks of 16-bit samples to it. A load
 * first drops the earlier library, then picks a path from the user defaults, checks owner and
 * permissions, and only after that opens the file and resolves three entry points. The handle and
 * the entry points are shared by the whole process: loading and unloading take the mutex, while
 * sample processing reads its function through an atomic and takes no lock.
 */
#include "telephony/AudioProcessingLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace lumoro {

namespace {

using InitFunction = bool (*)(int, int, int, int, int, int, int, int, int, int);
using ReleaseFunction = void (*)();
using ProcessFunction = void (*)(const int16_t*, int32_t, int16_t*);

std::mutex gLoadMutex;
void* gHandle = nullptr;
std::atomic<InitFunction> gInit{nullptr};
std::atomic<ReleaseFunction> gRelease{nullptr};
std::atomic<ProcessFunction> gProcess{nullptr};

// Owned by the user or root and writable by nobody else.
bool safeEntry(const std::filesystem::path& path, std::string& why) {
    struct stat info {};
    // stat follows symbolic links, so the owner and mode judged below are those of the target, not
    // of the link.
    if (::stat(path.c_str(), &info) != 0) {
        why = path.string() + " does not exist";
        return false;
    }
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        why = path.string() + " belongs to another user";
        return false;
    }
    // Either write bit is enough to refuse: mode 0664 fails here, 0755 passes.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        why = path.string() + " may be written by others";
        return false;
    }
    return true;
}

}  // namespace

AudioProcessingLibrary& AudioProcessingLibrary::shared() {
    static AudioProcessingLibrary library;
    return library;
}

std::filesystem::path AudioProcessingLibrary::installLibraryFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // An executable at /opt/x/bin/app gives /opt/x/lib/lumoro-phone. The ".." is folded in the
    // text alone, without looking at the disk.
    return (executable.parent_path() / ".." / "lib" / "lumoro-phone").lexically_normal();
}

std::optional<std::filesystem::path> AudioProcessingLibrary::chosenPath(const plat::UserDefaults& defaults) {
    if (!defaults.boolean(kEnabledKey, false)) return std::nullopt;
    const std::string explicitPath = defaults.string(kPathKey);
    if (!explicitPath.empty()) return std::filesystem::path(explicitPath);
    const std::filesystem::path folder = installLibraryFolder();
    if (folder.empty()) return std::nullopt;
    return folder / kFileName;
}

bool AudioProcessingLibrary::ownerChecked(const std::filesystem::path& file, std::string& why) {
    if (!file.is_absolute()) {
        why = file.string() + " is not an absolute path";
        return false;
    }
    // The folder counts as much as the file, since whoever may write to a folder can replace what
    // is in it.
    return safeEntry(file, why) && safeEntry(file.parent_path(), why);
}

void AudioProcessingLibrary::unload() {
    std::lock_guard guard(gLoadMutex);
    gProcess = nullptr;
    gInit = nullptr;
    gRelease = nullptr;
    if (gHandle) ::dlclose(gHandle);
    gHandle = nullptr;
}

bool AudioProcessingLibrary::loaded() const { return gProcess.load() != nullptr; }

bool AudioProcessingLibrary::dlLoad(const plat::UserDefaults& defaults) {
    // Must stay ahead of the guard below: unload takes the same non-recursive mutex, so calling it
    // under that guard would deadlock. Running first, it also drops the old library when the
    // setting has been turned off.
    unload();
    const std::optional<std::filesystem::path> path = chosenPath(defaults);
    if (!path) {
        LUM_LOG_INFO("Audio processing is off");
        return false;
    }
    LUM_LOG_RAW(plat::log::Level::Info, "libPath:%s", path->c_str());
    std::string why;
    if (!ownerChecked(*path, why)) {
        LUM_LOG_WARN("The audio-processing library is not loaded: %s", why.c_str());
        return false;
    }
    std::lock_guard guard(gLoadMutex);
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded later.
    gHandle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gHandle) {
        LUM_LOG_RAW(plat::log::Level::Warn, "dlopen failed");
        return false;
    }
    gInit = reinterpret_cast<InitFunction>(::dlsym(gHandle, "APM_Init"));
    gRelease = reinterpret_cast<ReleaseFunction>(::dlsym(gHandle, "APM_Release"));
    gProcess = reinterpret_cast<ProcessFunction>(::dlsym(gHandle, "WebRtcAPM_ProcessStream_fixed"));
    if (!gInit.load() || !gRelease.load() || !gProcess.load()) return false;
    LUM_LOG_RAW(plat::log::Level::Info, "apmInit");
    if (!gInit.load()(kSampleRate, 1, kSampleRate, 1, 0, kSampleRate, 1, kSampleRate, 1, 0))
        LUM_LOG_RAW(plat::log::Level::Warn, "APM_Init failed");
    return true;
}

void AudioProcessingLibrary::process(const int16_t* in, int32_t count, int16_t* out) {
    // The pointer is read once, so the one tested is the one called. With none set, `out` is left
    // untouched.
    if (ProcessFunction function = gProcess.load()) function(in, count, out);
}

}  // namespace lumoro
