#pragma once
// Draws a window's title over the title-bar strip at the top of the view in
// a fixed style; every click goes through to the views beneath.
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace lumoro {

class OVWindowTitleView : public plat::View {
public:
    using plat::View::View;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);

    plat::View* hitTest(plat::Point) override { return nullptr; }
    void drawRect(const plat::Rect& dirty) override;
    void drawString(const std::optional<std::string>& text, const plat::Rect& rect);

    // "— " and the title, padded with no-break spaces to 25 UTF-16 units;
    // empty for a missing or empty title.
    static std::u16string displayText(const std::optional<std::string>& title);

private:
    std::optional<std::string> title_;
};

}  // namespace lumoro
