#pragma once
// What the collapsed call window shows in its 600 by 22 strip: the line a
// title bar would carry (the other party and the call's time or state) on a
// title-bar grey, drawn by the window itself so it reads with or without a
// window manager. A click on it runs the click handler (the window expands).
// While the window is expanded under the pointer the strip stays along its
// top edge to take that click, but draws nothing over the call screen.

#include <functional>
#include <string>

#include "uikit/views/OVView.h"

namespace lumoro {

class CollapsedCallStrip : public OVView {
public:
    static constexpr double kFontSize = 13;

    explicit CollapsedCallStrip(plat::Rect frame = {}) : OVView(frame) {}

    const std::string& text() const { return text_; }
    void setText(std::string text);
    void setClickHandler(std::function<void()> handler) { clickHandler_ = std::move(handler); }
    bool drawsLine() const { return drawsLine_; }
    void setDrawsLine(bool draws);

    void drawRect(const plat::Rect& dirty) override;
    void mouseDown(const plat::Event& e) override;

private:
    std::string text_;
    std::function<void()> clickHandler_;
    bool drawsLine_ = true;
};

}  // namespace lumoro
