#pragma once
// A plain multi-line text view that draws a placeholder while it is empty
// and can refuse newlines (single-line mode).

#include <optional>
#include <string>

#include "platform/ui/RichTextView.h"

namespace lumoro {

class OVTextView : public plat::RichTextView {
public:
    explicit OVTextView(plat::Rect frame = {}) : plat::RichTextView(frame) {}

    // The setters only store; none of them redraws the view.
    const std::optional<std::string>& placeholderStr() const { return placeholderStr_; }
    void setPlaceholderStr(std::optional<std::string> text) { placeholderStr_ = std::move(text); }
    // None: the view's text colour.
    const std::optional<plat::Color>& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(std::optional<plat::Color> color) { placeholderColor_ = color; }
    // The placeholder's top-left corner in the view's (flipped) coordinates.
    plat::Point placeholderPoint() const { return placeholderPoint_; }
    void setPlaceholderPoint(plat::Point point) { placeholderPoint_ = point; }
    bool singleLineMode() const { return singleLineMode_; }
    void setSingleLineMode(bool flag) { singleLineMode_ = flag; }

    void insertNewline() override;
    bool doCommand(const std::string& selector) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    std::optional<std::string> placeholderStr_;
    std::optional<plat::Color> placeholderColor_;
    plat::Point placeholderPoint_{5, -1};
    bool singleLineMode_ = false;
};

}  // namespace lumoro
