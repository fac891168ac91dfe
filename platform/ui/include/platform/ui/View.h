#pragma once
// A view: a rectangle of a window that draws itself and takes events.
// Frames are in the superview's coordinates, in points, y up unless the
// superview is flipped. Subviews are owned by their superview.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Cursor.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TrackingArea.h"

namespace plat {

class GraphicsContext;
class Window;
class View;
using ViewPtr = std::shared_ptr<View>;

namespace Autoresizing {
constexpr unsigned NotSizable = 0;
constexpr unsigned MinXMargin = 1;
constexpr unsigned WidthSizable = 2;
constexpr unsigned MaxXMargin = 4;
constexpr unsigned MinYMargin = 8;
constexpr unsigned HeightSizable = 16;
constexpr unsigned MaxYMargin = 32;
}  // namespace Autoresizing

enum class WindowOrder { Above, Below };

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    static ViewPtr make(Rect frame = {}) { return std::make_shared<View>(frame); }

    // Geometry.
    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin);
    void setFrameSize(Size size);
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    void setBoundsOrigin(Point origin);
    virtual bool isFlipped() const { return false; }
    // After a change of what isFlipped() answers, re-place the subviews.
    void flippednessChanged();

    // The tree.
    View* superview() const { return superview_; }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    void addSubview(const ViewPtr& view);
    void addSubview(const ViewPtr& view, WindowOrder order, const View* relativeTo);
    virtual void removeFromSuperview();
    virtual void viewDidMoveToSuperview() {}
    virtual void viewDidMoveToWindow() {}
    bool isDescendantOf(const View* other) const;
    Window* window() const;

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool flag) { autoresizesSubviews_ = flag; }
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    virtual void resizeWithOldSuperviewSize(Size oldSize);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // Hidden as setHidden hides (not drawn, not hit), while the window
    // system's widget stays shown, placed outside its superview: for views
    // hidden and shown again often, such as a list's rows, where each hide
    // and each show costs the window system events for the whole subtree.
    // setHidden(false) shows it again.
    void setHiddenOutOfSight();
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    // Lets the mouse through to the views beneath (an overlay that only draws).
    void setIgnoresMouseEvents(bool flag);
    // For a view that draws nothing of its own (an overlay holding a few
    // small views): its alpha and layer opacity go into each subview's own
    // instead of rendering the whole view as one group, so a fade repaints
    // only what the subviews cover, not everything beneath the view.
    void setPassesOpacityToSubviews(bool flag);
    bool passesOpacityToSubviews() const { return passesOpacity_; }

    // Drawing.
    virtual void drawRect(const Rect& dirty) {}
    virtual void setNeedsDisplay(bool flag);
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    // Draws now what was asked for, synchronously.
    void displayIfNeeded();
    void display();
    // Runs this view's own drawing (not its subviews) for `dirty` into an
    // image of the bounds size, over whatever the image already holds.
    void drawIntoImage(Image& image, const Rect& dirty);
    // Renders the view and its subviews into a new image of its bounds.
    ImagePtr snapshot(double scale = 1.0);
    // Draws `overlay` over the view's content at its next redraw only.
    void drawOverlayOnce(std::function<void(GraphicsContext&)> overlay);
    // How many times the backend has drawn this view.
    uint64_t drawCount() const { return drawCount_; }
    // A plain view that only holds others (a list row's holder) and draws
    // nothing itself: while it has no layer, its widget paints nothing and
    // opens no painter. Off by default.
    void setHoldsSubviewsOnly(bool holds) { holdsSubviewsOnly_ = holds; }
    bool holdsSubviewsOnly() const { return holdsSubviewsOnly_; }
    // A view whose drawRect covers all it is asked to draw in opaque colour:
    // when it alone needs display, the views behind it are not drawn again
    // (while its alpha is 1; a translucent view is drawn over them). Off by
    // default.
    void setOpaque(bool opaque);
    bool isOpaque() const { return opaque_; }
    // Keeps what drawRect drew as pixels and puts them back at the next
    // redraws until the view needs display again (or changes size or pixel
    // scale): for a view whose drawing follows only what it marks for
    // display, drawn again and again unchanged (a row's text while its list
    // scrolls). The pixels are made a part at a time, as parts come into
    // sight: drawRect is then given the part it draws, clipped to it, and
    // must draw the same pixels there as a whole drawing would. Off by default.
    void setKeepsDrawing(bool keeps);
    bool keepsDrawing() const { return keepsDrawing_; }
    // For a view that keeps its drawing: drawn at every redraw over what
    // drawRect drew, kept or not, the part of the drawing that changes more
    // often than the rest (marks over a text). Nothing by default.
    virtual void drawOverKeptDrawing(const Rect& dirty) {}
    // Asks for display of what drawOverKeptDrawing draws alone: the kept
    // pixels of drawRect's drawing stay.
    void setNeedsDisplayOverKeptDrawing();

    // Layers.
    bool wantsLayer() const { return layer_ != nullptr; }
    void setWantsLayer(bool flag);
    Layer* layer() const { return layer_.get(); }
    const LayerPtr& layerPtr() const { return layer_; }
    // Makes `layer` the backing layer (a gradient layer, say); its own
    // content is drawn under the view's.
    void setLayer(const LayerPtr& layer);

    // Tracking areas and cursors.
    void addTrackingArea(const TrackingAreaPtr& area);
    void removeTrackingArea(const TrackingAreaPtr& area);
    const std::vector<TrackingAreaPtr>& trackingAreas() const { return trackingAreas_; }
    virtual void updateTrackingAreas() {}
    // A live resize is the user dragging the window's edge: the hooks run for
    // every view of the window, the first before the size changes.
    virtual void viewWillStartLiveResize() {}
    virtual void viewDidEndLiveResize() {}
    bool inLiveResize() const;
    void addCursorRect(const Rect& rect, const Cursor& cursor);
    virtual void discardCursorRects();
    virtual void resetCursorRects() {}

    // Coordinates.
    Point convertPointToWindow(Point p) const;
    Point convertPointFromWindow(Point p) const;
    Point convertPoint(Point p, const View* from) const;  // from == nullptr: window
    Point convertPointTo(Point p, const View* to) const;
    Rect convertRect(const Rect& r, const View* from) const;
    Rect convertRectTo(const Rect& r, const View* to) const;
    // The deepest visible view at `p` (in the superview's coordinates).
    virtual View* hitTest(Point p);

    // Responder chain: the superview, and the window for its content view.
    Responder* nextResponder() const override;

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    virtual void sizeToFit() {}

    // Backend use: the backing layer or one of its sublayers changed.
    void layerChanged();

    struct Backend;
    Backend& backend() const { return *backend_; }

private:
    friend class Window;
    friend class ViewWidget;
    void paintInContext(GraphicsContext& context, const Rect& dirty);
    // Draws the kept pixels of drawRect's drawing; false when it is to be drawn directly.
    bool drawKept(GraphicsContext& context);
    void placeWidget();
    void placeSubviews();
    void attachTo(View* superview, Window* window);
    void setWindow(Window* window);
    void syncOpacity();
    double ownOpacity() const;
    double opacityFromSuperviews() const;

    Rect frame_;
    Point boundsOrigin_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    std::vector<ViewPtr> subviews_;
    unsigned autoresizingMask_ = 0;
    bool autoresizesSubviews_ = true;
    bool hidden_ = false;
    bool outOfSight_ = false;
    double alpha_ = 1;
    bool passesOpacity_ = false;
    bool needsDisplay_ = false;
    bool keepsDrawing_ = false;
    bool holdsSubviewsOnly_ = false;
    bool opaque_ = false;
    uint64_t drawCount_ = 0;
    LayerPtr layer_;
    std::vector<TrackingAreaPtr> trackingAreas_;
    std::string identifier_;
    std::function<void(GraphicsContext&)> overlay_;
    std::unique_ptr<Backend> backend_;
};

// A view showing an image scaled into its bounds, keeping the aspect.
class ImageView : public View {
public:
    using View::View;
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    void drawRect(const Rect& dirty) override;

private:
    ImagePtr image_;
};

// A view that can be enabled and disabled as a whole.
class Control : public View {
public:
    using View::View;
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);

private:
    bool enabled_ = true;
};

}  // namespace plat
