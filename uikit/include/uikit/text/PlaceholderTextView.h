#pragma once
// A transparent view that draws a placeholder string at a point of its own;
// the kit's text fields put one into the field editor while they are edited.

#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

namespace lumoro {

class PlaceholderTextView : public plat::View {
public:
    using plat::View::View;

    const std::optional<plat::AttributedString>& placeholderAttributedString() const { return placeholder_; }
    void setPlaceholderAttributedString(const plat::AttributedString& text);
    plat::Point placeholderPoint() const { return point_; }
    void setPlaceholderPoint(plat::Point point);
    void drawRect(const plat::Rect& dirty) override;

private:
    std::optional<plat::AttributedString> placeholder_;
    plat::Point point_;
};

}  // namespace lumoro
