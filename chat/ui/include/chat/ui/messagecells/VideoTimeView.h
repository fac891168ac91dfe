#pragma once
// The small label over a video or GIF preview: a dark rounded rectangle
// (black at 0.4, radius 5, 1 point in from every edge) with its text drawn
// 7 points from the left and 4 from the bottom.

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

namespace lumoro {

class VideoTimeView : public plat::View {
public:
    using plat::View::View;
    const plat::AttributedString& string() const { return string_; }
    void setString(plat::AttributedString string);
    void drawRect(const plat::Rect& dirty) override;

private:
    plat::AttributedString string_;
};

}  // namespace lumoro
