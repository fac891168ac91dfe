/*
 * Computes where a window of a wanted client size should go so that it stays on the screen and,
 * where there is room, clear of the main window. One function reads the current screen and window
 * frames from Qt into a layout; the other is plain arithmetic on such a layout and needs no
 * display. Positions are worked out with the frame included and turned back into a client
 * rectangle at the end.
 */
#include "platform/ui/DesktopPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"

namespace plat {
namespace {

DesktopRect fromQt(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The shown window the layout is taken from: the main one, else the key window.
QWidget* referenceWidget()
{
    for (Window* window : {mainWindow(), Window::keyWindow()}) {
        if (window && window->isVisible()) return window->backend().widget;
    }
    return nullptr;
}

// The frame's top left for an outer size centred on `centre`, kept inside `area`.
DesktopRect centredIn(const DesktopRect& area, int outerWidth, int outerHeight, int centreX, int centreY)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. An outer width of 1000 in an area from 0 to 800 gives bounds 0 and 0, so the
    // window starts at the area's left edge.
    const int x = std::clamp(centreX - outerWidth / 2, area.x, std::max(area.x, area.right() - outerWidth));
    const int y = std::clamp(centreY - outerHeight / 2, area.y, std::max(area.y, area.bottom() - outerHeight));
    return {x, y, outerWidth, outerHeight};
}

}  // namespace

// Edges that merely touch do not count: a rectangle ending at 100 and one starting at 100 are
// apart, so a window may sit flush against the main one.
bool DesktopRect::intersects(const DesktopRect& other) const
{
    return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
}

DesktopPlacement placeBesideMainWindow(int width, int height, const DesktopLayout& layout)
{
    const FrameMargins& f = layout.frame;
    const DesktopRect& visible = layout.visibleFrame;
    const int frameWidth = f.left + f.right, frameHeight = f.top + f.bottom;
    // Fitted into the visible frame, its shape kept.
    const int roomWidth = std::max(1, visible.width - frameWidth), roomHeight = std::max(1, visible.height - frameHeight);
    // Sizes of at least 1 keep the scaled results and the divisors above zero.
    int clientWidth = std::max(1, width), clientHeight = std::max(1, height);
    // A 2000 by 1000 request in a room of 1000 by 400 first becomes 1000 by 500, then 800 by 400.
    // The second step only narrows the width, so the first limit still holds.
    if (clientWidth > roomWidth) {
        clientHeight = std::max(1, int(long(clientHeight) * roomWidth / clientWidth));
        clientWidth = roomWidth;
    }
    if (clientHeight > roomHeight) {
        clientWidth = std::max(1, int(long(clientWidth) * roomHeight / clientHeight));
        clientHeight = roomHeight;
    }
    const int outerWidth = clientWidth + frameWidth, outerHeight = clientHeight + frameHeight;
    const int centreX = visible.x + visible.width / 2, centreY = visible.y + visible.height / 2;
    DesktopRect outer = centredIn(visible, outerWidth, outerHeight, centreX, centreY);
    if (layout.mainWindow && outer.intersects(*layout.mainWindow)) {
        const DesktopRect& main = *layout.mainWindow;
        // The free bands beside the main window, within the visible frame.
        const std::vector<DesktopRect> bands{
            {visible.x, visible.y, main.x - visible.x, visible.height},
            {main.right(), visible.y, visible.right() - main.right(), visible.height},
            {visible.x, visible.y, visible.width, main.y - visible.y},
            {visible.x, main.bottom(), visible.width, visible.bottom() - main.bottom()},
        };
        // Minus one means no band has been chosen. On equal distances the earlier band wins, in
        // the order left, right, above, below; if none is large enough, the centred position
        // stays, over the main window.
        long nearest = -1;
        for (const DesktopRect& band : bands) {
            if (band.width < outerWidth || band.height < outerHeight) continue;
            // Each band spans the visible frame the other way: its centre lies on the screen's centre line.
            const DesktopRect there = centredIn(band, outerWidth, outerHeight, band.x + band.width / 2,
                                                band.y + band.height / 2);
            // With a visible frame of 1920 by 1000, an outer width of 600 and a main window from
            // 200 to 1000, the left band is too narrow. The right one puts the window at 1160, 500
            // away from the centre line.
            const long distance = std::labs(long(there.x + outerWidth / 2 - centreX)) +
                                  std::labs(long(there.y + outerHeight / 2 - centreY));
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                outer = there;
            }
        }
    }
    return {{outer.x + f.left, outer.y + f.top, clientWidth, clientHeight}, f};
}

std::optional<DesktopLayout> currentDesktopLayout()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return std::nullopt;
    QWidget* reference = referenceWidget();
    QScreen* screen = reference ? reference->screen() : QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    DesktopLayout layout;
    layout.visibleFrame = fromQt(screen->availableGeometry());
    // Without a shown window there is nothing to avoid and no frame to measure, so both fields
    // keep their defaults.
    if (reference) {
        const QRect outer = reference->frameGeometry(), inner = reference->geometry();
        layout.mainWindow = fromQt(outer);
        // The margins are given as top, left, right, bottom. QRect's right and bottom lie one
        // pixel inside the true edge, which cancels out in these differences.
        layout.frame = {inner.y() - outer.y(), inner.x() - outer.x(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom()};
    }
    return layout;
}

}  // namespace plat
