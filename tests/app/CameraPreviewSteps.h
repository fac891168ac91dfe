#pragma once
// The toolbar's camera items in a signed-in main window, for a process
// test's fixture: the local-camera item starts the preview of every camera
// switched on (the engine's window, whose UTF-8 title xdotool's name search
// misses, so it is found by its size), and the switch-camera item the
// running preview adds opens the popover that lists the cameras.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "ProcessFixture.h"

namespace apptest {

// The toolbar's items, in points from the main window's top left: the
// local-camera item left of the dial pad and the star, and the switch-camera
// item the running preview adds after the avatar.
inline constexpr int kCameraToolbarItemY = 21 + 20;
inline constexpr int kCameraToolbarItemWidth = 48;
inline constexpr int kLocalCameraItemX = 426 - 2 * kCameraToolbarItemWidth;
inline constexpr int kSwitchCameraItemX = 2 * kCameraToolbarItemWidth;
// The size the engine asks for the preview's window.
inline constexpr int kPreviewWidth = 1408;
inline constexpr int kPreviewHeight = 792;
// The popover, and its first row's switch.
inline constexpr int kCameraPopoverWidth = 320, kCameraPopoverHeight = 230;
inline constexpr int kFirstSwitchX = 320 - 20 - 15;
inline constexpr int kFirstSwitchY = 80 + 10 + 15;

template <class Fixture>
class WithCameraPreview : public Fixture {
protected:
    void clickMainWindow(int left, int top) const {
        if (const auto g = this->windowGeometry()) this->clickAt((*g)[0] + left, (*g)[1] + top);
    }
    // Clicks the local-camera item until `started` (waiting at most the
    // seconds it is given) says the preview began; true once its window shows.
    bool startCameraPreview(const std::function<bool(double)>& started) const {
        if (!testsupport::waitFor([&] {
                clickMainWindow(kLocalCameraItemX, kCameraToolbarItemY);
                return started(3);
            }, 20))
            return false;
        return testsupport::waitFor([&] { return previewWindow().has_value(); }, 20);
    }
    // The preview's window: the engine asks for 1408 by 792, and the
    // application fits it to the screen keeping that shape, so it is found
    // by its shape (wider than 1000) rather than its size.
    std::string previewWindowId() const {
        for (const std::string& id : shownWindowIds(this->x, "--class '.'")) {
            const auto g = testsupport::windowGeometryOf(this->x.display(), id);
            if (g && (*g)[2] > 1000 && std::abs((*g)[2] * kPreviewHeight - (*g)[3] * kPreviewWidth) <= kPreviewWidth)
                return id;
        }
        return {};
    }
    std::optional<std::array<int, 4>> previewWindow() const {
        const std::string id = previewWindowId();
        return id.empty() ? std::nullopt : testsupport::windowGeometryOf(this->x.display(), id);
    }
    // True once a point of the preview's shown part (outside the main
    // window, which may lie over it) is lit: the test picture is a ball
    // moving over black. The last shot is kept as `shot`.
    bool previewShowsPicture(const std::array<int, 4>& preview, const std::string& shot) {
        const auto mainWindow = this->windowGeometry();
        if (!mainWindow) return false;
        const auto underMain = [&](int px, int py) {
            return px >= (*mainWindow)[0] && px < (*mainWindow)[0] + (*mainWindow)[2] && py >= (*mainWindow)[1] - 30 &&
                   py < (*mainWindow)[1] + (*mainWindow)[3];
        };
        return testsupport::waitFor([&] {
            const auto pixels = this->shoot(shot);
            if (!pixels) return false;
            for (int y = preview[1] + 20; y < std::min(pixels->height(), preview[1] + preview[3]); y += 10)
                for (int x0 = preview[0]; x0 < std::min(pixels->width(), preview[0] + preview[2]); x0 += 10) {
                    if (underMain(x0, y)) continue;
                    const plat::Color seen = pixels->at(x0, y);
                    if (seen.red + seen.green + seen.blue > 1.5) return true;
                }
            return false;
        }, 20);
    }
    // The switch-camera item's popover, once shown; the main window comes to
    // the front first, since the preview's window lies over the toolbar.
    std::optional<std::array<int, 4>> openCameraPopover() const {
        std::optional<std::array<int, 4>> popover;
        testsupport::waitFor([&] {
            testsupport::runCommand(this->x.env() +
                                    "xdotool search --onlyvisible --name '^Lumoro Phone$' windowraise 2>/dev/null");
            clickMainWindow(kSwitchCameraItemX, kCameraToolbarItemY);
            return testsupport::waitFor([&] {
                return (popover = this->shownWindowOfSize(kCameraPopoverWidth, kCameraPopoverHeight)).has_value();
            }, 2);
        }, 20);
        return popover;
    }
};

}  // namespace apptest
