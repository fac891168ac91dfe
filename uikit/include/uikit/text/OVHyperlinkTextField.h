#pragma once
// A read-only label whose text may carry links (ranges with the link
// attribute). It shows the pointing hand over the links, reports a click on a
// link to its delegate (or, without one, to the in-app link handler), and can
// offer a context menu that copies the link.
//
// The field is flipped (y down), so its link rectangles are those of its
// private layout moved by the cell's origin. The text is drawn at that
// layout moved by the hard offsets, the same offsets that are added to link
// rectangles and taken off the pointer, so hits follow what is drawn.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Menu.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TrackingArea.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class OVHyperlinkTextField;

class OVHyperlinkTextFieldDelegate {
public:
    virtual ~OVHyperlinkTextFieldDelegate() = default;
    virtual void handleURLClick(OVHyperlinkTextField& field, const std::string& url) = 0;
};

class OVHyperlinkTextField : public OVTextField {
public:
    // The padding of the private layout's lines, on each side.
    static constexpr double kLineFragmentPadding = 2.0;

    explicit OVHyperlinkTextField(plat::Rect frame = {});
    static std::shared_ptr<OVHyperlinkTextField> defaultTextField();

    bool isFlipped() const override { return true; }

    bool canCopyURLs() const { return canCopyURLs_; }
    void setCanCopyURLs(bool flag) { canCopyURLs_ = flag; }
    float hardYOffset() const { return hardYOffset_; }
    void setHardYOffset(float offset) { hardYOffset_ = offset; }
    float hardXOffset() const { return hardXOffset_; }
    void setHardXOffset(float offset) { hardXOffset_ = offset; }
    const std::shared_ptr<OVHyperlinkTextFieldDelegate>& urlDelegate() const { return urlDelegate_; }
    void setUrlDelegate(std::shared_ptr<OVHyperlinkTextFieldDelegate> delegate) { urlDelegate_ = std::move(delegate); }
    const std::optional<std::string>& clickedURL() const { return clickedURL_; }

    using OVTextField::setStringValue;
    void setStringValue(const std::string& utf8) override;
    void setAttributedStringValue(const plat::AttributedString& text) override;
    void setFrame(const plat::Rect& frame) override;

    // Where the text is laid out: the bounds less the label's text margins.
    plat::Rect cellFrame() const;
    // Whether the private layout exists (built by the cursor-rectangle pass).
    bool hasLinkLayout() const { return layout_ != nullptr; }
    // The pointing-hand rectangles of the visible parts of the links.
    std::vector<plat::Rect> linkCursorRects();
    void resetCursorRects() override;
    void mouseEntered(const plat::Event& e) override;

    // The link under the event's position, or none.
    std::optional<std::string> urlAtMouse(const plat::Event& e) const;
    std::optional<std::string> urlAtPoint(plat::Point inField) const;
    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void rightMouseDown(const plat::Event& e) override;
    // The copy menu, or none when copying is off or no link is under the pointer.
    plat::MenuPtr menuForEvent(const plat::Event& e);
    // Puts the item's link on the general pasteboard.
    void copyURL(const plat::MenuItem& item);

    void drawRect(const plat::Rect& dirty) override;

private:
    void buildLayout();
    // One tracking rectangle over the bounds, replaced whenever the frame changes.
    void updateTrackingRect();
    std::vector<plat::Rect> linkRects(plat::TextRange range) const;

    bool canCopyURLs_ = false;
    float hardYOffset_ = 4.0f;
    float hardXOffset_ = 0.0f;
    std::shared_ptr<OVHyperlinkTextFieldDelegate> urlDelegate_;
    std::unique_ptr<plat::TextLayout> layout_;
    std::optional<std::string> clickedURL_;
    plat::TrackingAreaPtr trackingRect_;
    plat::MenuPtr contextMenu_;
};

}  // namespace lumoro
