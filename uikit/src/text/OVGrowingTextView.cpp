/*
 * Resizes a bordered box to fit the text typed in it, between two height limits, and offers Enter
 * to a delegate before a line break is made. The text view is the document of scrollView_, which
 * sits in containerView_, whose draw block paints the border. textDidChange measures the text and
 * resizes the box, and settle then places the scroll view and reports a changed height. initialize
 * has to run first, on an object already held by a shared pointer, because it builds both outer
 * views and calls shared_from_this.
 */
#include "uikit/text/OVGrowingTextView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/text/ViewFrameAnimation.h"

namespace lumoro {

using plat::Rect;
using plat::Size;

namespace {

constexpr uint16_t kReturnKey = plat::KeyCode::Return;
constexpr uint16_t kKeypadEnterKey = plat::KeyCode::KeypadEnter;
constexpr double kShrinkSeconds = 0.2;

// Keeps bits 16 to 31. The low bits depend on the device and would spoil the exact comparisons in
// isEnterEvent.
uint64_t deviceIndependentFlags(const plat::Event& e) { return e.modifierFlags & 0xFFFF0000u; }

bool isReturnOrEnter(const plat::Event& e) { return e.keyCode == kReturnKey || e.keyCode == kKeypadEnterKey; }

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
float roundHalfAway(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

bool isLineTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

}  // namespace

void OVGrowingTextView::initialize() {
    // While this is set, textDidChange resizes at once, even when the text has just been emptied.
    disableAnimation_ = true;
    Rect created = frame();
    // Its height follows the scroll view and the text from here on.
    setMinSize({0, 0});
    // Calls the base method directly, because this class's own setFrame ignores the origin it is
    // given.
    plat::View::setFrame(Rect(0, 0, created.width() - 90, 200));
    setAllowsUndo(true);
    setMode(1);
    setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    setAutoresizesSubviews(true);
    setFont(plat::Font::named("HelveticaNeue", 13));
    setInsertionPointColor(plat::Color::rgb255(15, 146, 221));
    setDrawsBackground(true);

    containerView_ = OVView::make<OVView>(bounds());
    containerView_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    containerView_->setDrawBlock([this] { drawBorder(); });
    // The border is drawn again only when the box changes size: a full
    // window's drawing (or the field's own redraw under it) puts back its
    // pixels rather than stroking the rounded path again.
    containerView_->setKeepsDrawing(true);

    scrollView_ = OVScrollView::make(containerView_->bounds());
    scrollView_->setAutoresizesSubviews(true);
    scrollView_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    scrollView_->setDocumentView(shared_from_this());
    Size own = frame().size;
    scrollView_->setFrame(Rect(9, 0, own.width - 9, own.height - 2));
    containerView_->addSubview(scrollView_);
}

void OVGrowingTextView::setMode(int32_t mode) {
    mode_ = mode;
    // Mode 0 turns this on, and mode 1 is the one in which insertNewline works. Any other value
    // does neither.
    heightTracksTextView_ = mode == 0;
}

void OVGrowingTextView::setPlaceholderString(const std::string& text) {
    plat::TextStyle style;
    style.font = plat::Font::named("HelveticaNeue", 13);
    style.foregroundColor = plat::Color::rgb255(200, 200, 200);
    placeholder_ = plat::AttributedString(text, style);
}

// The box's drawing: a light rounded border around a white field; the
// scroll view sits inside the border.
void OVGrowingTextView::drawBorder() {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context || !containerView_) return;
    Size box = containerView_->bounds().size;
    // One point in from each edge, so the line, centred on the path, stays inside the box.
    plat::BezierPath path = plat::BezierPath::roundedRect(Rect(1, 1, box.width - 2, box.height - 2), 3, 3);
    // The screens here draw one pixel per point, so the border is one point wide.
    path.setLineWidth(1);
    context->strokePath(path, plat::Color::rgb255(222, 222, 222));
    context->fillPath(path, plat::Color::white(1));
    placeScrollViewInsideBorder();
}

void OVGrowingTextView::setTextRightInset(double inset) {
    textRightInset_ = inset;
    placeScrollViewInsideBorder();
}

void OVGrowingTextView::placeScrollViewInsideBorder() {
    if (!scrollView_ || !containerView_) return;
    Size box = containerView_->bounds().size;
    // A box of 300 by 40 with a right inset of 10 gives a scroll view at 2, 2 that is 288 wide and
    // 36 high, ending 10 points before the right edge.
    Rect inside(2, 2, std::max(0.0, box.width - 2 - textRightInset_), box.height - 4);
    // This also runs from inside the border's drawing, so an unchanged frame must not be set
    // again.
    if (scrollView_->frame() != inside) scrollView_->setFrame(inside);
    // The text wraps at the width it is seen at, not at one it was made with.
    if (frame().size.width != inside.size.width) plat::View::setFrameSize({inside.size.width, frame().size.height});
}

void OVGrowingTextView::settle(double boxHeight, double measured, bool animated) {
    if (animated) {
        Rect scroll = scrollView_->frame();
        // Only the vertical placement changes here; the left edge and the width stay as they are
        // while the box shrinks.
        scrollView_->setFrame(Rect(scroll.minX(), 1, scrollView_->bounds().size.width, boxHeight - 2));
    } else {
        // The box's next drawing puts the scroll view inside the border; put
        // there now, that drawing moves nothing, where a move from within
        // the drawing (or one to here and back) would draw the field twice.
        placeScrollViewInsideBorder();
    }
    // Compares the text's height, not the box's, so the delegate also hears of growth after the
    // box has reached its maximum.
    if (measured != static_cast<double>(lastHeight_)) {
        if (growingDelegate_) growingDelegate_->growingTextViewHeightChanged(*this, static_cast<int>(boxHeight), animated);
        lastHeight_ = static_cast<uint64_t>(measured);
    }
}

void OVGrowingTextView::textDidChange() {
    // Without the box and the scroll view, which initialize makes, there is nothing to resize.
    if (!containerView_ || !scrollView_) return;
    bool empty = length() == 0;
    scrollView_->setIsHideVerticalScroller(true);
    scrollView_->setHasVerticalScroller(!empty);
    elasticityAllowed_ = scrollView_->frame().size.height < scrollView_->documentSize().height;

    double measured = usedSize().height;
    // Six points are added around the text before the limits apply: text 40 high asks for a box of
    // 46.
    double boxHeight = std::clamp(measured + 6, kMinimumBoxHeight, kMaximumBoxHeight);
    Size boxSize{containerView_->bounds().size.width, boxHeight};
    // Only the shrinking after the text was emptied is animated. Typing and deleting part of the
    // text resize the box at once.
    bool animated = empty && static_cast<double>(lastHeight_) > boxHeight && !disableAnimation_;

    if (animated) {
        // The completion may run after the view is gone, so it holds a weak pointer and gives up
        // if that has expired.
        std::weak_ptr<plat::View> weakSelf = weak_from_this();
        ViewFrameAnimation::runAnimationGroup(
            kShrinkSeconds, plat::TimingFunction::EaseOut,
            [&] {
                // This block uses the method's local values by reference, so it has to run before
                // the method returns.
                ViewFrameAnimation::setFrameSize(*containerView_, boxSize);
                settle(boxHeight, measured, true);
            },
            [weakSelf] {
                auto self = std::static_pointer_cast<OVGrowingTextView>(weakSelf.lock());
                if (!self) return;
                self->setString("");
                // settle has stored the empty text's height by now, so this pass normally takes
                // the plain path, which puts the scroll view back inside the border.
                self->textDidChange();
                self->setSelectedRange({0, 0});
            });
    } else {
        containerView_->setFrameSize(boxSize);
        settle(boxHeight, measured, false);
    }

    usedSize();
    if (growingDelegate_) growingDelegate_->growingTextViewTextDidChange(*this);
    setNeedsDisplay(true);
    setSelectedRange(selectedRange());
    setNeedsDisplay(true);
}

int OVGrowingTextView::numberOfLines() const {
    std::u16string all = text();
    int lines = 0;
    size_t index = 0;
    while (index < all.size()) {
        // Counts lines that have begun, so a terminator at the very end adds none: "a\n" is 1
        // line, "a\n\nb" is 3 and empty text is 0.
        ++lines;
        while (index < all.size() && !isLineTerminator(all[index])) ++index;
        if (index < all.size()) {
            // A carriage return followed by a line feed is one terminator; taken singly, "a\r\nb"
            // would count as 3 lines.
            bool crlf = all[index] == u'\r' && index + 1 < all.size() && all[index + 1] == u'\n';
            index += crlf ? 2 : 1;
        }
    }
    return lines;
}

bool OVGrowingTextView::isEnterEvent(const plat::Event& e) {
    // The keypad's Enter counts with whatever modifiers are held, while Return counts only alone
    // or with Caps Lock.
    if (e.keyCode == kKeypadEnterKey) return true;
    uint64_t flags = deviceIndependentFlags(e);
    return e.keyCode == kReturnKey && (flags == 0 || flags == plat::ModifierFlag::CapsLock);
}

bool OVGrowingTextView::isCommandEnterEvent(const plat::Event& e) {
    return isReturnOrEnter(e) && (deviceIndependentFlags(e) & plat::ModifierFlag::Command);
}

bool OVGrowingTextView::isControlEnterEvent(const plat::Event& e) {
    return isReturnOrEnter(e) && (deviceIndependentFlags(e) & plat::ModifierFlag::Control);
}

void OVGrowingTextView::keyDown(const plat::Event& e) {
    // Return with Shift, Option or Control, but without Command, does not match and goes to the
    // base class.
    if (isEnterEvent(e) || isCommandEnterEvent(e)) {
        // The flag passed on is true when Command is held. A delegate that returns true has dealt
        // with the key, and no line break follows.
        bool handled = growingDelegate_ && growingDelegate_->growingTextViewCommandOrControlPressed(*this, isCommandEnterEvent(e));
        if (!handled) insertNewline();
        return;
    }
    plat::RichTextView::keyDown(e);
}

void OVGrowingTextView::insertNewline() {
    // In modes other than 1 the line break is swallowed, including the one keyDown asks for.
    if (mode_ == 1) plat::RichTextView::insertNewline();
}

bool OVGrowingTextView::becomeFirstResponder() {
    bool accepted = plat::RichTextView::becomeFirstResponder();
    if (growingDelegate_) growingDelegate_->growingTextViewFirstResponder(*this, accepted);
    return accepted;
}

bool OVGrowingTextView::resignFirstResponder() {
    bool accepted = plat::RichTextView::resignFirstResponder();
    // The delegate is told whether the view has the focus, so a successful resignation is passed
    // on as false.
    if (growingDelegate_) growingDelegate_->growingTextViewFirstResponder(*this, !accepted);
    return accepted;
}

// A single line sits in the middle of the view.
plat::Point OVGrowingTextView::textContainerOrigin() const {
    double measured = usedSize().height;
    // A view 36 high with text 16 high gives 9. Text taller than the view gives a negative origin:
    // 30 and 41 give -6.5, rounded to -7.
    float y = (static_cast<float>(frame().size.height) - static_cast<float>(measured)) / 2 - 1;
    return {0, roundHalfAway(y)};
}

void OVGrowingTextView::drawRect(const Rect& dirty) {
    plat::RichTextView::drawRect(dirty);
    if (length() != 0 || !placeholder_) return;
    if (plat::GraphicsContext* context = plat::GraphicsContext::current())
        context->drawAttributedString(*placeholder_, Rect(6, 3, bounds().size.width - 6, bounds().size.height - 3));
}

void OVGrowingTextView::setFrame(const Rect& frame) {
    // Takes only the size and keeps the current origin, so callers cannot move the view inside its
    // scroll view this way.
    plat::RichTextView::setFrame(Rect(this->frame().origin, frame.size));
}

}  // namespace lumoro
