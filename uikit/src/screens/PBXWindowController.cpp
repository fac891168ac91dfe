/*
 * Turns a saved frame string into a usable window frame and decides whether a window may come to
 * the front. A saved string is parsed, held to the window's size limits and rounded outwards to
 * whole numbers, in that order.
 */
#include "uikit/screens/PBXWindowController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"

namespace lumoro {

plat::Rect rectFromString(const std::string& text) {
    double x = 0, y = 0, w = 0, h = 0;
    // Reads text such as "{{10, 20}, {300, 200}}" with free spacing. Fewer than four numbers give
    // an empty rect.
    if (std::sscanf(text.c_str(), " { { %lf , %lf } , { %lf , %lf } }", &x, &y, &w, &h) != 4) return {};
    // The %lf conversion also accepts "nan" and "inf", which must not reach a window frame.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return {};
    return {x, y, w, h};
}

plat::Rect integralRect(const plat::Rect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return {};
    double minX = std::floor(rect.minX()), minY = std::floor(rect.minY());
    // Rounds the edges, not the size, so the result covers the input: x 10.6 with width 20.2 ends
    // at 30.8 and becomes 10 to 31, width 21.
    return {minX, minY, std::ceil(rect.maxX()) - minX, std::ceil(rect.maxY()) - minY};
}

plat::Rect PBXWindowController::savedFrameFromString(const std::string& text) {
    plat::Rect frame = rectFromString(text);
    if (plat::Window* w = window()) {
        plat::Size low = w->minSize(), high = w->maxSize();
        double width = frame.width(), height = frame.height();
        width = std::max(width, low.width);
        // A maximum of 0 means no limit. It is applied after the minimum and so wins if the two
        // conflict.
        if (high.width > 0) width = std::min(width, high.width);
        height = std::max(height, low.height);
        if (high.height > 0) height = std::min(height, high.height);
        frame = {frame.origin, {width, height}};
    }
    return integralRect(frame);
}

void PBXWindowController::showWindowInFrontIfAllowed(bool allowed) {
    plat::Window* key = plat::Window::keyWindow();
    if (auto* controller = plat::WindowController::controllerForWindow(key))
        if (!controller->shouldResignKeyWindowWithoutUserInput()) allowed = false;
    if (allowed) {
        showWindow();
        return;
    }
    if (plat::Window* w = window()) plat::orderWindowBelow(*w, plat::mainWindow());
}

}  // namespace lumoro
