#pragma once
// The open dialog: lets the user choose existing files, by the folder
// browser or by a path typed into its name field. Shown as a sheet on a
// window; the completion runs once with the chosen paths in order, or with
// none when the user cancelled.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Window;

class OpenPanel {
public:
    using Completion = std::function<void(std::vector<std::filesystem::path> chosen)>;

    OpenPanel();
    ~OpenPanel();
    OpenPanel(const OpenPanel&) = delete;
    OpenPanel& operator=(const OpenPanel&) = delete;

    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& title() const { return title_; }
    void setAllowsMultipleSelection(bool allows) { multiple_ = allows; }
    // Extensions without the dot; empty allows any.
    void setAllowedFileTypes(std::vector<std::string> types) { allowedFileTypes_ = std::move(types); }
    void setDirectory(std::filesystem::path directory) { directory_ = std::move(directory); }
    // Folders only, in place of files; the panel may make a new one.
    void setChoosesFolders(bool folders) { folders_ = folders; }

    // Shows the panel, as a sheet on `window` when there is one. A panel
    // already shown is answered with nothing first.
    void beginSheetModalForWindow(Window* window, Completion completion);
    bool isVisible() const;

    // Answers the shown panel: with these files (tests), or cancelled.
    void choose(const std::vector<std::filesystem::path>& files);
    void cancel();

    // Tests: runs on the main queue each time a panel has been shown, where
    // it may answer. Empty to stop.
    static void setShownHandler(std::function<void(OpenPanel&)> handler);

    struct Impl;

private:
    void finish(std::vector<std::filesystem::path> chosen);

    std::string title_;
    bool multiple_ = false;
    bool folders_ = false;
    std::vector<std::string> allowedFileTypes_;
    std::filesystem::path directory_;
    Completion completion_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
