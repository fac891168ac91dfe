#pragma once
// The picture of a shared-media grid cell: its image drawn as an aspect
// fill, scaled to cover the bounds, centred, the overflow cut off. The grid
// finds it among a cell's subviews by its class. Main thread.

#include "platform/ui/View.h"

namespace lumoro {

class MediaImageView : public plat::ImageView {
public:
    using plat::ImageView::ImageView;

    // Where an image of `imageSize` is drawn in bounds of `boundsSize`: a
    // landscape image fills the height, any other the width; the other side
    // is centred, each value rounded half away from zero. Empty for an empty
    // image or bounds.
    static plat::Rect destinationRect(plat::Size imageSize, plat::Size boundsSize);

    void drawRect(const plat::Rect& dirty) override;
};

}  // namespace lumoro
