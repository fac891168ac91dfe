#pragma once
// Fixture views of the kit, each built in the state the tests assert.

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/View.h"

namespace gallery {

struct Fixture {
    std::string name;  // the PNG's file name without extension
    plat::ViewPtr view;
};

// With `deferSearches`, the text fixture keeps its search highlights for
// runDeferredSearches() (the window runs them after its first frame, as a
// user's typing would come), instead of applying them while it is built.
std::vector<Fixture> makeFixtures(bool deferSearches = false);
// Every fixture side by side in one view, for the gallery window.
plat::ViewPtr makeGalleryContent(plat::Size size, bool deferSearches = false);
void runDeferredSearches();

}  // namespace gallery
