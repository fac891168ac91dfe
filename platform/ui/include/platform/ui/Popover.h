#pragma once
// A popover: a borderless top-level tool window that shows a content view
// next to a rectangle of another view, on a preferred edge, kept on the screen.
// A transient popover closes itself when the user clicks outside it; a
// press on the view it is shown against is not outside (the control that
// opened it takes its own click).

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace plat {

class Window;

// The edges of a rectangle, numbered as callers pass them.
enum class RectEdge : int { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

enum class PopoverBehavior : int { ApplicationDefined = 0, Transient = 1, Semitransient = 2 };

class Popover {
public:
    Popover();
    virtual ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    PopoverBehavior behavior() const { return behavior_; }
    void setBehavior(PopoverBehavior behavior) { behavior_ = behavior; }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    const ViewPtr& contentView() const { return contentView_; }
    void setContentView(const ViewPtr& view);

    // Shows the popover against `rect` (in `view`'s coordinates) on `edge`.
    // Edges follow the view's own coordinates: MinY is below the rect in an
    // unflipped view and above it in a flipped one.
    virtual void showRelativeToRect(Rect rect, View& view, RectEdge edge);
    virtual void close();
    bool isShown() const;

    // The window that carries the content; its frame is in screen points, y up.
    Window& window() const { return *window_; }
    // True when no compositor runs: the window is then opaque and shaped by a
    // rounded mask, since a transparent margin would show black.
    bool usesRoundedMask() const { return roundedMask_; }

    static constexpr double kCornerRadius = 6;
    // Gap between the positioning rect and the popover.
    static constexpr double kGap = 2;

    // The popovers on screen now, oldest first.
    static std::vector<Popover*> shownPopovers();

    // Where a popover of `size` goes for `anchor` (screen points, y up) on
    // `edge`, kept inside `screen`.
    static Rect placement(Rect anchor, Size size, RectEdge edge, Rect screen);

private:
    struct Watcher;
    void outsideClick();
    void applyShape();
    void keepAbove(Window* host);

    PopoverBehavior behavior_ = PopoverBehavior::ApplicationDefined;
    Size contentSize_;
    ViewPtr contentView_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Watcher> watcher_;
    bool roundedMask_ = false;
    // The view the popover was last shown against.
    std::weak_ptr<View> anchor_;
};

}  // namespace plat
