/*
 * Draws an image as a layer's content. The setters store a value and report the change;
 * drawContent then applies the transform and the corner clip, asks contentsRect where the image
 * goes, and draws it whole or in nine parts. Both y directions are supported, so top and bottom
 * are worked out from the context's flipped state.
 */
#include "platform/ui/ContentsLayer.h"

#include <QTransform>
#include <algorithm>

#include "Backend.h"
#include "platform/ui/PathClip.h"

namespace plat {

void ContentsLayer::setContents(ImagePtr image) {
    contents_ = std::move(image);
    // Counts replaced images only; the other setters leave it alone.
    ++contentsChanges_;
    changed();
}

void ContentsLayer::setContentsGravity(std::optional<ContentsGravity> gravity) {
    gravity_ = gravity;
    changed();
}

void ContentsLayer::setContentsCenter(Rect center) {
    contentsCenter_ = center;
    changed();
}

void ContentsLayer::setTransform(const Transform3D& transform) {
    transform_ = transform;
    changed();
}

Rect ContentsLayer::contentsRect(Size image, const Rect& bounds, std::optional<ContentsGravity> gravity,
                                 bool flipped) {
    using G = ContentsGravity;
    G g = gravity.value_or(G::Resize);
    double w = image.width, h = image.height;
    // Without a gravity the image fills the bounds. An image without area does too, which also
    // keeps the divisions below from dividing by zero.
    if (g == G::Resize || w <= 0 || h <= 0) return bounds;
    if (g == G::ResizeAspect || g == G::ResizeAspectFill) {
        double sx = bounds.width() / w, sy = bounds.height() / h;
        // An image of 200 by 100 in bounds of 100 by 100 is scaled by 0.5 to fit, giving 100 by
        // 50, or by 1 to fill, so that 50 hang over on each side.
        double s = g == G::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        w *= s;
        h *= s;
        return {bounds.midX() - w / 2, bounds.midY() - h / 2, w, h};
    }
    double x = bounds.midX() - w / 2;
    double y = bounds.midY() - h / 2;
    // The y of a rect is its smaller edge, so the image's height is taken off at whichever end has
    // the larger y.
    double topY = flipped ? bounds.minY() : bounds.maxY() - h;
    double bottomY = flipped ? bounds.maxY() - h : bounds.minY();
    bool top = g == G::Top || g == G::TopLeft || g == G::TopRight;
    bool bottom = g == G::Bottom || g == G::BottomLeft || g == G::BottomRight;
    bool left = g == G::Left || g == G::TopLeft || g == G::BottomLeft;
    bool right = g == G::Right || g == G::TopRight || g == G::BottomRight;
    if (top) y = topY;
    if (bottom) y = bottomY;
    if (left) x = bounds.minX();
    if (right) x = bounds.maxX() - w;
    return {x, y, w, h};
}

void ContentsLayer::drawContent(GraphicsContext& context) {
    if (!contents_ || !contents_->isValid()) return;
    Rect local(0, 0, bounds().width(), bounds().height());
    QPainter* painter = context.impl().painter;
    if (!painter) return;
    // The transform and the clip must not reach what is drawn later, so both stay between save and
    // restore.
    painter->save();
    const auto& m = transform_.m;
    if (!(transform_ == Transform3D::identity())) {
        // Only the flat part of the matrix is used: scale, rotation, shear and shift.
        QTransform affine(m[0], m[1], m[4], m[5], m[12], m[13]);
        // Moves the centre to the origin, transforms, and moves back, so that rotation turns the
        // content about its middle.
        QTransform around = QTransform::fromTranslate(-local.midX(), -local.midY()) * affine *
                            QTransform::fromTranslate(local.midX(), local.midY());
        painter->setTransform(around, true);
    }
    if (masksToBounds() && cornerRadius() > 0)
        clipToPath(context, BezierPath::roundedRect(local, cornerRadius(), cornerRadius()));
    Rect dest = contentsRect(contents_->size(), local, gravity_, context.isFlipped());
    // A centre covering the whole image leaves no fixed borders, so plain scaling gives the
    // result.
    if (contentsCenter_ == Rect(0, 0, 1, 1) || contentsCenter_.isEmpty()) {
        context.drawImage(*contents_, dest);
    } else {
        drawStretched(context, dest);
    }
    painter->restore();
}

// Nine parts: the corners keep their size, the edges and the centre stretch.
void ContentsLayer::drawStretched(GraphicsContext& context, const Rect& dest) {
    Size s = contents_->size();
    double cx = contentsCenter_.minX() * s.width, cw = contentsCenter_.width() * s.width;
    double cy = contentsCenter_.minY() * s.height, ch = contentsCenter_.height() * s.height;
    // Image rows run from the top; the centre's y is measured from there.
    double srcX[4] = {0, cx, cx + cw, s.width};
    double srcTop[4] = {0, cy, cy + ch, s.height};
    double fixedW = srcX[1] + (s.width - srcX[2]);
    double fixedH = srcTop[1] + (s.height - srcTop[2]);
    // An image 30 wide with its centre from 10 to 20, drawn 100 wide from 0, is cut at 0, 10, 90
    // and 100: the middle 10 stretch to 80.
    double dx[4] = {dest.minX(), dest.minX() + srcX[1], dest.maxX() - (s.width - srcX[2]), dest.maxX()};
    // Too narrow for both fixed sides, which would overlap, so the whole image is scaled instead.
    // The height gets the same test below.
    if (dest.width() < fixedW) return context.drawImage(*contents_, dest);
    bool flipped = context.isFlipped();
    double topEdge = flipped ? dest.minY() : dest.maxY();
    // The sign of a step from the top edge towards the bottom.
    double dir = flipped ? 1 : -1;
    double dyTop[4] = {topEdge, topEdge + dir * srcTop[1], topEdge + dir * (dest.height() - (s.height - srcTop[2])),
                       topEdge + dir * dest.height()};
    if (dest.height() < fixedH) return context.drawImage(*contents_, dest);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double sw = srcX[col + 1] - srcX[col], sh = srcTop[row + 1] - srcTop[row];
            double w = dx[col + 1] - dx[col], h = std::abs(dyTop[row + 1] - dyTop[row]);
            // A border of zero width or height leaves empty parts, which are skipped.
            if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) continue;
            // The image's own source rectangles are y up from its bottom.
            Rect source(srcX[col], s.height - srcTop[row + 1], sw, sh);
            // The rect starts at the part's smaller y, which is its lower edge when y runs up.
            double y = flipped ? dyTop[row] : dyTop[row + 1];
            context.drawImage(*contents_, Rect(dx[col], y, w, h), source, CompositeOp::SourceOver, 1.0);
        }
    }
}

}  // namespace plat
