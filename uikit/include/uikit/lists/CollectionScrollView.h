#pragma once
// The media grid's scroll view. A wheel that pushes past the end of the
// document shows the overscroll for a moment (the visible origin goes beyond
// the end, then springs back), so observers of the clip view can tell a
// scroll past the end from one that only reaches it.
#include <memory>

#include "uikit/lists/OVScrollView.h"

namespace lumoro {

class CollectionScrollView : public OVScrollView {
public:
    using OVScrollView::OVScrollView;
    static std::shared_ptr<CollectionScrollView> make(plat::Rect frame = {}) {
        return std::make_shared<CollectionScrollView>(frame);
    }
    void scrollWheel(const plat::Event& e) override;
};

}  // namespace lumoro
