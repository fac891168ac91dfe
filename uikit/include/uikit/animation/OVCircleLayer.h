#pragma once
// A layer that draws a filled and, on request, stroked circle filling its
// square frame. The setters only store; the owner asks for display.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Layer.h"

namespace lumoro {

class OVCircleLayer : public plat::Layer {
public:
    static std::shared_ptr<OVCircleLayer> make() { return std::make_shared<OVCircleLayer>(); }

    // Keys whose change needs the layer drawn again.
    static bool needsDisplayForKey(const std::string& key);

    float radius() const { return radius_; }
    // The side of the square frame (the circle's diameter); the origin stays.
    void setRadius(float radius);
    float lineWidth() const { return lineWidth_; }
    void setLineWidth(float width) { lineWidth_ = width; }
    const std::optional<plat::Color>& fillColor() const { return fillColor_; }
    void setFillColor(std::optional<plat::Color> color) { fillColor_ = color; }
    const std::optional<plat::Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<plat::Color> color) { strokeColor_ = color; }

    void drawContent(plat::GraphicsContext& context) override;

    // The width an outline takes when none is set on the layer.
    static constexpr double kDefaultLineWidth = 1;

private:
    float radius_ = 0;
    float lineWidth_ = 0;
    std::optional<plat::Color> fillColor_ = plat::Color::pureRed();
    std::optional<plat::Color> strokeColor_;
};

}  // namespace lumoro
