#pragma once
// A ready-made ring layer: progress shown as the drawn length of an ellipse
// outline, animated to each new value.
#include <memory>

#include "platform/ui/ShapeLayer.h"

namespace lumoro {

class CAProgressLayer : public plat::ShapeLayer {
public:
    CAProgressLayer();
    static std::shared_ptr<CAProgressLayer> make() { return std::make_shared<CAProgressLayer>(); }

    // The ellipse inscribed in `rect`, turned a quarter about the origin.
    void computePath(const plat::Rect& rect);
    // Animates the stroke end to `value` over 0.25 s; the animation object
    // stays on the layer (key "strokeEnd animation") after it ends.
    void showProgress(float value);
};

}  // namespace lumoro
