#pragma once
// An alert of our own, drawn with the view layer in a window of its own: a
// message, an informative text and buttons. The first added button (the
// default, rightmost) returns kFirstButtonReturn, the next one more, and so
// on. An alert shown without buttons gets a single "OK".
//
// Shown application-modally (`showModal` returns at once and hands the pressed
// button's code to its handler; `runModal` waits in a loop of its own and
// returns it) or as a sheet on a parent window (the handler gets the code).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace plat {

class View;
class Window;

class Alert {
public:
    static constexpr long kFirstButtonReturn = 1000;
    enum class Style { Warning = 0, Informational = 1, Critical = 2 };

    Alert();
    virtual ~Alert();
    Alert(const Alert&) = delete;
    Alert& operator=(const Alert&) = delete;

    const std::string& messageText() const { return messageText_; }
    void setMessageText(std::string text);
    const std::string& informativeText() const { return informativeText_; }
    void setInformativeText(std::string text);
    // A picture shown left of the texts (none: no picture).
    const ImagePtr& icon() const { return icon_; }
    void setIcon(ImagePtr icon) { icon_ = std::move(icon); }
    Style alertStyle() const { return style_; }
    void setAlertStyle(Style style) { style_ = style; }

    // Answers the index of the new button.
    size_t addButtonWithTitle(const std::string& title);
    const std::vector<std::string>& buttonTitles() const { return titles_; }
    // The drawn button at `index`, once the window is laid out.
    View* buttonView(size_t index) const;

    // The alert's window, laid out for the current texts and buttons.
    Window& window();

    long runModal();
    // Application-modal without a loop of its own; the alert must live until
    // `handler` has run (once, with the code, or kModalAbort when closed).
    void showModal(std::function<void(long returnCode)> handler);
    void beginSheetModalForWindow(Window& parent, std::function<void(long returnCode)> handler);
    bool isShowing() const { return showing_; }

    // What a click on the button at `index` does (keyboard Return presses the first).
    void pressButton(size_t index);
    // The button Escape presses: the one titled "Cancel", else an alert's
    // only button (its OK); none when several buttons offer no Cancel.
    std::optional<size_t> cancelButtonIndex() const;
    static constexpr const char* kCancelTitle = "Cancel";

private:
    enum class Mode { None, Modal, Sheet };
    void layout();
    void centreOnScreen();
    void finish(long code);

    std::string messageText_;
    std::string informativeText_;
    Style style_ = Style::Warning;
    ImagePtr icon_;
    std::vector<std::string> titles_;
    std::unique_ptr<Window> window_;
    std::vector<std::shared_ptr<View>> buttons_;
    Mode mode_ = Mode::None;
    bool showing_ = false;
    std::function<void(long)> sheetHandler_;
};

}  // namespace plat
