#pragma once
// Operations on every view: centring, layer animations, enabling and
// disabling the controls inside a view, and the pressed mouse buttons.

#include <string>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace plat {
class GraphicsContext;
}

namespace lumoro {

// Draws a view that a row holds without placing it as a view of its own
// (a list of many rows would pay a window-system widget for each), at its
// frame and clipped to it, as the view would draw itself there. A hidden
// view draws nothing.
void drawHeldView(plat::GraphicsContext& context, plat::View& view);

// Moves `receiver` so that it is centred in `other`'s bounds (a missing
// view counts as zero-sized); each half is rounded, halves away from zero.
void setCenterByView(plat::View& receiver, const plat::View* other);
// The centre of the frame in the superview's coordinates, rounded the same way.
plat::Point center(const plat::View& view);

// Readies a view for layer animations: a layer-backed view loses its running
// animations; a view without a layer gets one and is put back on top of its
// siblings; a view without a superview is left alone.
void prepareForAnimation(plat::View& view);
// Runs an animation of the factory on the view's layer under `key`, with the
// shared delegate, so that the view keeps a fade's or a move's end state.
void setAnimation(plat::View& view, const plat::AnimationPtr& animation, const std::string& key);

// Depth first below the receiver (not the receiver itself): every control is
// enabled or disabled.
void setSubViewsEnabled(plat::View& view, bool enabled);
inline void disableSubViews(plat::View& view) { setSubViewsEnabled(view, false); }
inline void enableSubViews(plat::View& view) { setSubViewsEnabled(view, true); }

// The buttons pressed at the moment of the call, whatever event is at hand.
bool isLeftMouseButtonClick();
bool isRightMouseButtonClick();

}  // namespace lumoro
