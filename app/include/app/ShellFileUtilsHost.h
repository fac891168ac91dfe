#pragma once
// The file utilities' host in the running program: alerts and the Yes/No
// question on the main window, files and folders chosen in the platform's
// open dialog, links handed to the desktop's opener, the settings archive's
// documents folder, notification sound and flags, bundle sounds played
// through the audio output, the media viewer closed before a panel, and the
// right pane's modal progress for a card import link (taken down again
// after a second, as no card import follows it).

#include "foundation/FileUtilsHost.h"

namespace lumoro {

class SettingsArchiver;

class ShellFileUtilsHost : public FileUtilsHost {
public:
    explicit ShellFileUtilsHost(SettingsArchiver& settings) : settings_(settings) {}

    std::filesystem::path documentsFolder() const override;
    std::string soundNotification() const override;
    bool checkMaskedSetting(uint32_t mask) const override;

    // How long a card import link's progress covers the right pane.
    static constexpr double kCardImportProgressSeconds = 1.0;
    void showModalProgress() override;
    void openURL(const std::string& url, bool inBackground) override;
    void alert(const std::string& title, const std::string& text) override;
    void confirm(const std::string& title, const std::string& text, std::function<void(bool)> answer) override;
    void runOpenPanel(const std::vector<std::string>& allowedExtensions,
                      std::function<void(std::vector<std::filesystem::path>)> chosen) override;
    UnsetLinks missing() const override;
    void runChooseFolderPanel(std::function<void(std::filesystem::path)> chosen) override;
    void closeMediaViewer() override;
    void playSound(const std::string& name, const std::string& type) override;

private:
    SettingsArchiver& settings_;
};

}  // namespace lumoro
