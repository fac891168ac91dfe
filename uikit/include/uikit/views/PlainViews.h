#pragma once
// Small fixed views the screens use as pieces: separators, a white panel,
// flipped containers and a radial background.

#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "uikit/views/OVView.h"

namespace lumoro {

// Fills (0, 0, width - 2, height) with opaque white, leaving a 2-point strip
// at the right edge undrawn.
class ExView : public OVView {
public:
    using OVView::OVView;
    void drawRect(const plat::Rect& dirty) override;
};

// Always flipped, whatever setIsFlipped() stored.
class FlippedView : public OVView {
public:
    using OVView::OVView;
    bool isFlipped() const override { return true; }
};

// A 1-point separator of (230, 230, 230) along the bottom edge.
class LineView : public plat::View {
public:
    using plat::View::View;
    static plat::Color lineColor() { return plat::Color::rgb255(230, 230, 230); }
    void drawRect(const plat::Rect& dirty) override;
};

class LineView1 : public LineView {
public:
    using LineView::LineView;
};

// A radial gradient from white 0.2 at the centre to (32, 36, 41) at the rim.
// The gradient is made on the first draw and shared by every instance.
class Background : public plat::View {
public:
    using plat::View::View;
    void drawRect(const plat::Rect& dirty) override;
    static int gradientsMade();
};

// A flipped clip area (the scrolling parts come with the scroll view).
class FlippedClipView : public plat::View {
public:
    using plat::View::View;
    bool isFlipped() const override { return true; }
};

// Reports not flipped and draws nothing of its own.
class NSViewFlipper : public plat::View {
public:
    using plat::View::View;
    bool isFlipped() const override { return false; }
};

class ViewAcceptMoveWindow : public OVView {
public:
    using OVView::OVView;
};

class OVImageView : public plat::ImageView {
public:
    using plat::ImageView::ImageView;
};

// A plain record of a colour and a rectangle.
class DrawsRect {
public:
    const plat::Color& color() const { return color_; }
    void setColor(const plat::Color& c) { color_ = c; }
    const plat::Rect& rect() const { return rect_; }
    void setRect(const plat::Rect& r) { rect_ = r; }

private:
    plat::Color color_;
    plat::Rect rect_;
};

}  // namespace lumoro
