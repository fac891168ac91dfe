#pragma once
// The save dialog: asks where to save a file, with a name field and a folder
// browser. Shown as a sheet on a window (returns at once; the completion runs
// when the user answers) or application-modal (runs a nested loop until the
// answer). Key presses first reach sendEvent(), so a subclass can take keys
// before the dialog's controls do.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Event.h"

namespace plat {

class Window;

class SavePanel {
public:
    enum class Response { Cancel = 0, OK = 1 };
    using Completion = std::function<void(Response)>;

    SavePanel();
    virtual ~SavePanel();
    SavePanel(const SavePanel&) = delete;
    SavePanel& operator=(const SavePanel&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // The file name proposed, and while shown the name the user typed.
    std::string nameFieldStringValue() const;
    void setNameFieldStringValue(const std::string& name);
    // The folder shown first.
    const std::filesystem::path& directory() const { return directory_; }
    void setDirectory(std::filesystem::path directory) { directory_ = std::move(directory); }
    // Extensions without the dot ("png", "mp4"); empty allows any.
    const std::vector<std::string>& allowedFileTypes() const { return allowedFileTypes_; }
    void setAllowedFileTypes(std::vector<std::string> types) { allowedFileTypes_ = std::move(types); }

    // The chosen location after an OK answer, else empty.
    const std::filesystem::path& url() const { return url_; }

    // Shows the panel as a sheet on `window`; `completion` runs once with the
    // answer. A panel already shown is answered Cancel first.
    void beginSheetModalForWindow(Window& window, Completion completion);
    // Shows the panel application-modal and answers when the user has.
    Response runModal();
    bool isVisible() const;

    // Answers the shown panel as its buttons do.
    void ok();
    void cancel();

    // Every key-down and key-up meant for the panel, before its controls see
    // it; answer true when handled. The panel itself handles none.
    virtual bool sendEvent(const Event& event);

    // A key press sent to the panel's focused control as real input would be.
    void sendKey(uint16_t keyCode, uint64_t modifierFlags = 0);
    // Text typed into the panel's focused control.
    void typeText(const std::string& utf8);

    // Tests: runs on the main queue each time a panel has been shown, where
    // it may type, fill the name and answer. Empty to stop.
    static void setShownHandler(std::function<void(SavePanel&)> handler);

    struct Impl;

private:
    void show(Window* parent);
    void finish(Response response);

    std::string title_;
    std::string proposedName_;
    std::filesystem::path directory_;
    std::vector<std::string> allowedFileTypes_;
    std::filesystem::path url_;
    Completion completion_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
