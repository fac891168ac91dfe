#pragma once
// A window without a frame or title bar for drawn pop-ups: it can be clear
// (per-pixel alpha) where a compositor runs, is opaque and cut to a shape
// where none does, fades through its alpha value, can be kept from taking
// the keyboard, and can ride above a parent window as its child.

#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Window.h"

namespace plat {

class BorderlessWindow : public Window {
public:
    explicit BorderlessWindow(Rect frame);
    ~BorderlessWindow() override;

    // Whether a compositing manager gives windows per-pixel alpha.
    static bool compositorRuns();
    // The visible area (screen less panels) of the screen `window` is on, or
    // of the main screen; screen points, y up.
    static Rect visibleScreenFrame(const Window* window = nullptr);
    static Rect mainScreenFrame();

    // Frame and content rectangle are the same for a window without a frame.
    Rect frame() const { return contentRect(); }
    void setFrame(Rect frame);

    // Not opaque: the window shows only what its views draw. Without a
    // compositor that would come out black, so the window stays opaque and
    // takes the shape given to setShape() instead.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    bool usesShapeMask() const { return !opaque_ && !compositorRuns_; }
    // The outline of what the window shows, in window coordinates (y up).
    void setShape(const BezierPath& outline);
    const BezierPath& shape() const { return shape_; }

    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);

    // Whether showing the window gives it the keyboard.
    bool canBecomeKey() const { return canBecomeKey_; }
    void setCanBecomeKey(bool flag);
    // Shows the window above the others; it becomes key only if it can.
    void orderFront();

    // A child window stays above its parent and moves with it. A parent is
    // not owned; a child whose parent goes away is simply on its own.
    void setParentWindow(Window* parent);
    Window* parentWindow() const;
    static std::vector<BorderlessWindow*> childWindows(const Window& parent);

    struct Tracking;

private:
    void applyShape();

    bool opaque_ = true;
    bool compositorRuns_ = false;
    bool canBecomeKey_ = false;
    double alpha_ = 1;
    BezierPath shape_;
    std::unique_ptr<Tracking> tracking_;
};

}  // namespace plat
