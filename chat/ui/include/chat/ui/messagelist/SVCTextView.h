#pragma once
// One message text, laid out once per drawing, with translucent marks
// painted over it: the selection and any number of search hits. The
// selection is a range (double or triple click, or set from outside) or
// two points while the list table drags across messages: a start point and
// a current point in the view's coordinates, (-1, -1) when unset. The view
// is not flipped: (x, 2147483647) lies above the first line, (x, 0) below
// the last. A click on a link opens it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/ui/messagelist/SVCTextMark.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TrackingArea.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class SVCTextView : public OVView {
public:
    static constexpr plat::Point kUnset{-1, -1};

    explicit SVCTextView(plat::Rect frame = {});

    // A new text drops every mark and the selection.
    void setAttributedString(const plat::AttributedString& text);
    const plat::AttributedString& attributedString() const { return text_; }
    bool hasText() const { return hasText_; }
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }
    void setSelectionRange(plat::TextRange range);
    void addMark(const std::optional<SVCTextMark>& mark);
    void addMarks(const std::vector<SVCTextMark>& marks);
    // Every mark but the selection replaced by these, in place: the text
    // keeps its layout, and is drawn again only when the marks differ.
    void replaceMarks(const std::vector<SVCTextMark>& marks);
    const std::vector<SVCTextMark>& marks() const { return marks_; }
    void setBackgroundColor(const plat::Color& color);
    plat::TextRange selectRange() const { return selectRange_; }
    // Works out the selection the marks paint now, as a drawing would, and
    // keeps it as `selectRange`.
    plat::TextRange measureSelection();
    plat::Color selectColor() const { return selectColor_; }

    plat::Point startSelectPosition = kUnset;
    plat::Point currentSelectPosition = kUnset;

    // The character under a point, or -1.
    int64_t currentIndexInLocation(plat::Point point);
    bool indexIsSelected(int64_t index) const;
    // The link under a point; `onText` tells whether the point is on a line's text.
    std::optional<std::string> linkAtPoint(plat::Point point, bool* onText);
    // The rectangles the last drawing painted, in painting order.
    const std::vector<plat::Rect>& paintedRects() const { return painted_; }

    void drawRect(const plat::Rect& dirty) override;
    void drawOverKeptDrawing(const plat::Rect& dirty) override;
    void mouseDown(const plat::Event& e) override;
    void mouseDragged(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void mouseMoved(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    bool acceptsFirstResponder() const override { return true; }
    bool resignFirstResponder() override;
    bool doCommand(const std::string& selector) override;
    void updateTrackingAreas() override;

protected:
    virtual void mouseDownHook(const plat::Event& e);
    virtual void mouseDraggedHook(const plat::Event& e);
    virtual void resignFirstResponderHook();
    virtual bool checkClickCount(const plat::Event& e);
    virtual void copy();
    // The layout of the last drawing (taken now when there is none): a text
    // shown again shares the layout made for it before.
    const plat::TextLayout& layout();

private:
    struct LineBox {
        double originY;  // the baseline, in view coordinates
        int64_t start;
        int64_t end;
        int height;
    };
    LineBox lineBox(int line);
    int lineIndexAt(plat::Point point);
    int64_t indexOnLine(int line, double x);
    void paintMark(plat::GraphicsContext* context, const SVCTextMark& mark);
    void paintSegment(plat::GraphicsContext* context, const SVCTextMark& mark, int line, int64_t s, int64_t e);
    bool isDragging() const;
    void checkCursor(plat::Point point);

    std::vector<SVCTextMark> marks_;
    plat::AttributedString text_;
    bool hasText_ = false;
    bool editable_ = false;
    plat::Color background_ = plat::Color::rgb255(255, 255, 255);
    std::shared_ptr<const plat::TextLayout> layout_;
    plat::TextRange selectRange_{plat::TextRange::kNotFound, 0};
    plat::Color selectColor_ = plat::Color::rgb255(29, 128, 204, 0.5);
    std::vector<plat::Rect> painted_;
    plat::TrackingAreaPtr trackingArea_;
};

}  // namespace lumoro
