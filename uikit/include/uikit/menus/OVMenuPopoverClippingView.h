#pragma once
// Lies over everything in a popover window: every pixel outside the outline
// becomes transparent (whatever was drawn there), and the outline is
// stroked in light grey.
#include <optional>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace lumoro {

class OVMenuPopoverClippingView : public plat::View {
public:
    // It only draws: clicks go through to the content beneath.
    explicit OVMenuPopoverClippingView(plat::Rect frame = {}) : plat::View(frame) { setIgnoresMouseEvents(true); }
    static plat::Color outlineColor() { return plat::Color::rgb255(222, 222, 222); }
    // 1 on a main screen of exactly two pixels per point, else 0 (the
    // thinnest line the device draws).
    static double outlineWidth();

    const std::optional<plat::BezierPath>& clippingPath() const { return clippingPath_; }
    void setClippingPath(std::optional<plat::BezierPath> path);

    void drawRect(const plat::Rect& dirty) override;

private:
    std::optional<plat::BezierPath> clippingPath_;
};

}  // namespace lumoro
