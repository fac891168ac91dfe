#pragma once
// Drawing into a view or an image. The coordinates are those of the view
// being drawn: y up unless the view is flipped. Text and images come out
// upright either way.

#include <memory>
#include <string>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat {

class AttributedString;

enum class TextAlignment { Left, Center, Right };

struct TextAttributes {
    Font font = Font::systemFont(12);
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
};

class GraphicsContext {
public:
    // Draws into `image`; `flipped` puts the origin at the top-left.
    explicit GraphicsContext(Image& image, bool flipped = false);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The context a drawRect: is running in, or none outside drawing.
    static GraphicsContext* current();

    bool isFlipped() const;
    // Height of the drawing area in the context's coordinates.
    double height() const;
    // Device pixels per point where this context draws (2 on a double-density
    // screen): the scale a picture made for it needs to be copied pixel for pixel.
    double pixelScale() const;

    void saveState();
    void restoreState();
    void translate(double dx, double dy);
    void clipToRect(const Rect& rect);
    void setAlpha(double alpha);
    void setCompositeOp(CompositeOp op);

    void fillRect(const Rect& rect, Color color);
    void strokeRect(const Rect& rect, Color color, double width = 1);
    void fillRoundedRect(const Rect& rect, double radius, Color color);
    void strokeRoundedRect(const Rect& rect, double radius, Color color, double width = 1);
    void fillEllipse(const Rect& rect, Color color);
    void fillPath(const BezierPath& path, Color color);
    void strokePath(const BezierPath& path, Color color);
    void strokeLine(Point from, Point to, Color color, double width = 1);
    // A radial gradient over `rect`, `inner` at its centre, `outer` at the rim.
    void fillRadialGradient(const Rect& rect, Color inner, Color outer);
    void fillLinearGradient(const Rect& rect, Color start, Color end, double angleDegrees);

    void drawImage(Image& image, const Rect& dest);
    void drawImage(Image& image, const Rect& dest, const Rect& source, CompositeOp op, double fraction);
    // One line of text with its bottom-left (top-left when flipped) in `rect`.
    void drawText(const std::string& utf8, const Rect& rect, const TextAttributes& attributes);
    void drawAttributedString(const AttributedString& text, const Rect& rect);

    struct Impl;
    // Used by the backend to draw views; not for application code.
    GraphicsContext(std::unique_ptr<Impl> impl);
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    GraphicsContext* previous_ = nullptr;
};

}  // namespace plat
