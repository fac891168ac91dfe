#pragma once
// The forwarded part of a message row: a thin grey bar left of the
// forwarded content, the avatar of the forwarded message's author and its
// name and date. The container places it at (68, 0) and lays it out for
// each forwarded item. Main thread only.

#include <memory>

#include "platform/ui/AttributedString.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class MessageAvatarView;

class MessageForwardedView : public OVView {
public:
    static constexpr double kX = 68;
    static constexpr double kRunHeaderOffset = 28;

    explicit MessageForwardedView(plat::Rect frame = {});
    // H: the row's height; header: the row shows the author header; runStart:
    // the first forwarded message of a run (its header text above).
    void layoutFor(double H, bool header, bool runStart, const plat::AttributedString& name);
    const std::shared_ptr<MessageAvatarView>& avatar() const { return avatar_; }
    plat::Rect nameFrame() const { return nameFrame_; }
    double barHeight() const { return barHeight_; }
    void drawRect(const plat::Rect& dirty) override;

private:
    std::shared_ptr<MessageAvatarView> avatar_;
    plat::AttributedString name_;
    plat::Rect nameFrame_;
    double barHeight_ = 0;
};

}  // namespace lumoro
