#pragma once
// A layer that fills and strokes a path in its own coordinates (origin at
// the layer's bounds origin). Only the part of the outline between
// `strokeStart` and `strokeEnd` (fractions of its length, 0..1) is stroked,
// which is how a ring that grows with a progress value is drawn.
//
// "strokeStart" and "strokeEnd" are animatable with a BasicAnimation of
// those key paths. Unlike position, bounds and opacity they change at once
// when set unless the layer's actions switch their implicit animation on.

#include <memory>
#include <optional>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Layer.h"

namespace plat {

enum class LineCap { Butt, Round, Square };
enum class FillRule { NonZero, EvenOdd };

class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }

    const BezierPath& path() const { return path_; }
    void setPath(BezierPath path);
    // Fill is opaque black by default; none means no fill.
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> c);
    // No stroke by default.
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> c);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w);
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap cap);
    FillRule fillRule() const { return fillRule_; }
    void setFillRule(FillRule rule);
    double strokeStart() const { return strokeStart_; }
    void setStrokeStart(double fraction);
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double fraction);

    // What shows now, with running animations applied.
    double presentationStrokeStart() const;
    double presentationStrokeEnd() const;

    void drawContent(GraphicsContext& context) override;

protected:
    AnimationValue customModelValue(const std::string& key) const override;

private:
    void setStrokeFraction(const std::string& key, double& field, double fraction);

    BezierPath path_;
    std::optional<Color> fillColor_ = Color::black();
    std::optional<Color> strokeColor_;
    double lineWidth_ = 1;
    LineCap lineCap_ = LineCap::Butt;
    FillRule fillRule_ = FillRule::NonZero;
    double strokeStart_ = 0;
    double strokeEnd_ = 1;
};

}  // namespace plat
