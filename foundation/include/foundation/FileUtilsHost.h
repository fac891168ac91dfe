#pragma once
// What the file utilities need of the application around them: its name and
// bundle identifier, three values of the settings archive, the right pane's
// modal progress view, the workspace's link opening, alerts, open panels and
// sounds. The owners of those pieces install a host at start-up; the base
// class answers the built-in values and logs the requests it cannot serve.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "foundation/UnsetLinks.h"

namespace lumoro {

class FileUtilsHost {
public:
    virtual ~FileUtilsHost() = default;

    // Application.
    virtual std::string appName() const;           // "Lumoro Phone"
    virtual std::string bundleIdentifier() const;  // names the cache folder's parent

    // Settings archive.
    virtual std::filesystem::path documentsFolder() const;  // default: the Downloads folder
    virtual std::string soundNotification() const;          // the chosen notification sound
    virtual bool checkMaskedSetting(uint32_t mask) const;   // 4096 links in background, 8192 sound effects

    // Screens and workspace (main thread).
    virtual void showModalProgress();
    virtual void openURL(const std::string& url, bool inBackground);
    virtual void alert(const std::string& title, const std::string& text);
    // `answer` is called with true when the user picks "Yes".
    virtual void confirm(const std::string& title, const std::string& text, std::function<void(bool)> answer);
    // Lets the user choose files (allowedExtensions empty: any); `chosen` gets
    // the chosen paths in order, and is not called on cancel.
    virtual void runOpenPanel(const std::vector<std::string>& allowedExtensions,
                              std::function<void(std::vector<std::filesystem::path>)> chosen);
    // Lets the user choose (or create) a folder; empty path on cancel.
    virtual void runChooseFolderPanel(std::function<void(std::filesystem::path)> chosen);
    virtual void closeMediaViewer();
    // Plays a bundle sound once.
    virtual void playSound(const std::string& name, const std::string& type);

    // The operations this host leaves to the base's log lines and built-in values.
    virtual UnsetLinks missing() const;

    static void install(std::shared_ptr<FileUtilsHost> host);
    // The installed host, or the base class when none is.
    static std::shared_ptr<FileUtilsHost> current();
};

}  // namespace lumoro
