#pragma once
// View-tree aids: find the views of a class below a view, list a tree to the
// log, and draw a green measuring arrow over a view.

#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace lumoro {

class HackUtils {
public:
    // Every view below `view` whose class name equals `className` exactly
    // (subclasses do not match), depth first, each before its own subviews.
    static std::vector<plat::View*> findElementsByClass(const std::string& className, const plat::View* view);
    static std::vector<plat::View*>& findElementsByClass(const std::string& className, const plat::View* view,
                                                         std::vector<plat::View*>& list);
    // One log line per view below `view`, indented two spaces per level.
    static void printViews(const plat::View* view, int depth = 0);
    // The unqualified class name of a view.
    static std::string className(const plat::View& view);
};

// Draws the arrow after 0.05 s on the main queue.
void showGreenArrowsWithHeight(plat::View& view, float height);
// Draws a line across the view at `height` and an arrow from the foot to it,
// over the view's content until its next redraw.
void showGreenArrowsWithHeightNumber(plat::View& view, double height);

}  // namespace lumoro
