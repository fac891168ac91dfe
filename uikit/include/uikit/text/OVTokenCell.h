#pragma once
// Draws one token of a token field: a capsule with the token's title,
// blue-grey normally and solid blue while its character is selected.

#include <optional>
#include <string>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/RichTextView.h"

namespace lumoro {

class OVTokenCell : public plat::TextAttachmentCell {
public:
    // Drawing modes: 0 normal, 1 (colours of its own, not used by the field), 2 selected.
    static constexpr int kModeNormal = 0;
    static constexpr int kModeHighlighted = 1;
    static constexpr int kModeSelected = 2;

    explicit OVTokenCell(std::string title);

    const std::string& stringValue() const { return title_; }
    const plat::Font& font() const { return font_; }

    plat::Size cellSize() const override;
    plat::Size cellSizeForTitleSize(plat::Size titleSize) const;
    // The token's bottom edge sits the font's descender below the baseline.
    double cellBaselineOffset() const override;
    plat::Rect titleRectForBounds(const plat::Rect& bounds) const;
    plat::BezierPath tokenPathForBounds(const plat::Rect& bounds) const;

    // Settles the mode from the view's selection, then draws.
    void drawWithFrame(plat::GraphicsContext& context, const plat::Rect& frame, plat::RichTextView& view,
                       int64_t characterIndex) override;
    // Draws with no character position: never selected.
    void drawWithFrame(plat::GraphicsContext& context, const plat::Rect& frame);
    void drawTokenWithFrame(plat::GraphicsContext& context, const plat::Rect& frame);
    void drawTitleWithFrame(plat::GraphicsContext& context, const plat::Rect& frame);

    static std::optional<plat::Color> tokenFillColorForDrawingMode(int mode);
    static std::optional<plat::Color> tokenStrokeColorForDrawingMode(int mode);
    static std::optional<plat::Color> tokenTitleColorForDrawingMode(int mode);
    int tokenDrawingMode() const { return mode_; }

    // The title cut at its tail (with an ellipsis) to fit `width`.
    std::string truncatedTitle(double width) const;

private:
    std::string title_;
    plat::Font font_;
    int mode_ = kModeNormal;
};

}  // namespace lumoro
