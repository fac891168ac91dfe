#pragma once
// The small unread badge of a dialog row in the 70-point column: a green
// capsule with a white rim at the avatar's lower right, its right edge at
// x 62, growing to the left with its text.

#include <optional>
#include <string>

#include "uikit/views/OVView.h"

namespace lumoro {

class DialogShortUnreadCount : public OVView {
public:
    static constexpr double kRightEdge = 62;

    using OVView::OVView;
    void setUnreadCount(std::optional<std::string> text);
    const std::optional<std::string>& unreadCount() const { return unreadCount_; }
    plat::Size undreadSize() const { return undreadSize_; }
    void setUndreadSize(plat::Size size) { undreadSize_ = size; }
    // Places the badge from the measured size.
    void draw();
    void drawRect(const plat::Rect& dirty) override;

    // The badge's frame for a text of that width.
    static plat::Rect frameForTextWidth(double width);

private:
    std::optional<std::string> unreadCount_;
    plat::Size undreadSize_;
};

}  // namespace lumoro
