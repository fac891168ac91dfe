#pragma once
// A layer that fills its bounds with a linear gradient between colour stops.
// Points are in the unit square of the layer's bounds, (0, 0) at the bounds'
// origin; the default axis runs from (0.5, 0) to (0.5, 1). With one colour
// the fill is flat; with none the layer draws nothing of its own (only its
// background colour and sublayers, as any layer).

#include <memory>
#include <vector>

#include "platform/ui/Layer.h"

namespace plat {

class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> make() { return std::make_shared<GradientLayer>(); }

    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);
    // Stop positions from 0 to 1, one per colour; empty spreads the colours
    // evenly. A list whose length differs from the colours' is ignored.
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations);
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point p);
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point p);

    void drawContent(GraphicsContext& context) override;

private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
};

}  // namespace plat
