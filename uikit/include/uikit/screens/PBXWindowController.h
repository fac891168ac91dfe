#pragma once
// The base controller of the application's own windows: hooks that do
// nothing until a subclass overrides them, a frame read back from a saved
// text within the window's size limits, and showing a window in front only
// when the current key window lets it go.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/WindowController.h"

namespace plat {
class Window;
}

namespace lumoro {

class PBXWindowController : public plat::WindowController {
public:
    using plat::WindowController::WindowController;

    static void updateScreenBoundariesRect(const std::any&) {}
    virtual void showOnWindow(plat::Window*) {}
    virtual void closeWindow(const std::any&) {}
    virtual void sheetDidEnd(plat::Window*, int64_t, void*) {}
    virtual bool windowShouldClose(plat::Window*) { return true; }
    // No name: the window's frame is not saved.
    virtual std::optional<std::string> PBXFrameAutosaveName() const { return std::nullopt; }
    virtual std::optional<std::string> savedFrameString() const { return std::nullopt; }

    // The rectangle of a text "{{x, y}, {w, h}}", its size held within the
    // window's limits (the maximum wins), made integral.
    plat::Rect savedFrameFromString(const std::string& text);
    // Shows the window in front and key when `allowed` and the key window's
    // controller lets the key go; otherwise just behind the main window.
    void showWindowInFrontIfAllowed(bool allowed);

protected:
    void windowDidLoad() override {}
};

// The rectangle in the text form "{{x, y}, {w, h}}"; zero when unreadable.
plat::Rect rectFromString(const std::string& text);
// The smallest rectangle with whole-number edges that holds `rect`.
plat::Rect integralRect(const plat::Rect& rect);

}  // namespace lumoro
