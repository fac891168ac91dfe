#pragma once
// A layer that shows an image as its contents, placed in its bounds by a
// gravity, optionally stretched around a centre rectangle, and drawn through
// a transform of its own.

#include <array>
#include <memory>
#include <optional>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

namespace plat {

enum class ContentsGravity {
    Resize,            // stretch to fill the bounds
    ResizeAspect,      // fit, keeping the aspect ratio
    ResizeAspectFill,  // fill, keeping the aspect ratio
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// A 4 x 4 matrix in row order (m11, m12, ..., m44); only its 2-D part
// (m11, m12, m21, m22, m41, m42) changes the drawing, around the layer's centre.
struct Transform3D {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Transform3D identity() { return {}; }
    static Transform3D zero() {
        Transform3D t;
        t.m.fill(0);
        return t;
    }
    static Transform3D scale(double sx, double sy) {
        Transform3D t;
        t.m[0] = sx;
        t.m[5] = sy;
        return t;
    }
    bool operator==(const Transform3D&) const = default;
};

class ContentsLayer : public Layer {
public:
    static std::shared_ptr<ContentsLayer> make() { return std::make_shared<ContentsLayer>(); }

    const ImagePtr& contents() const { return contents_; }
    void setContents(ImagePtr image);

    // None draws as Resize.
    std::optional<ContentsGravity> contentsGravity() const { return gravity_; }
    void setContentsGravity(std::optional<ContentsGravity> gravity);

    // The stretchable part of the contents, as fractions of the image (the
    // unit rectangle (0, 0, 1, 1) by default: the whole image scales). With a
    // smaller centre the parts outside it keep their size.
    Rect contentsCenter() const { return contentsCenter_; }
    void setContentsCenter(Rect center);

    const Transform3D& transform() const { return transform_; }
    void setTransform(const Transform3D& transform);

    // Where the contents land inside `bounds` (y up unless `flipped`).
    static Rect contentsRect(Size imageSize, const Rect& bounds, std::optional<ContentsGravity> gravity,
                             bool flipped);

    void drawContent(GraphicsContext& context) override;

    // How many times a picture has been set as contents.
    uint64_t contentsChangeCount() const { return contentsChanges_; }

private:
    void drawStretched(GraphicsContext& context, const Rect& dest);

    ImagePtr contents_;
    std::optional<ContentsGravity> gravity_ = ContentsGravity::Resize;
    Rect contentsCenter_{0, 0, 1, 1};
    Transform3D transform_;
    uint64_t contentsChanges_ = 0;
};

}  // namespace plat
