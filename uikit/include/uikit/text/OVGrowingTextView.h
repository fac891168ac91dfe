#pragma once
// The kit's text input that grows and shrinks with its text: a rich text
// view inside an OVScrollView inside a bordered box (containerView) that the
// owner places. Each re-measure (textDidChange) sizes the box between 33 and
// 300 points and tells the growing delegate of the new height, of the
// changed text, of Enter and Command-Enter, and of focus changes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/RichTextView.h"
#include "uikit/lists/OVScrollView.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVGrowingTextView;

class OVGrowingTextViewDelegate {
public:
    virtual ~OVGrowingTextViewDelegate() = default;
    // `height` is the new box height truncated to whole points; `cleared` is
    // true for the animated shrink after the text was emptied.
    virtual void growingTextViewHeightChanged(OVGrowingTextView& view, int height, bool cleared) = 0;
    // Enter or Command-Enter; true when handled (no newline is inserted then).
    virtual bool growingTextViewCommandOrControlPressed(OVGrowingTextView& view, bool isCommandPressed) = 0;
    virtual void growingTextViewTextDidChange(OVGrowingTextView& view) = 0;
    virtual void growingTextViewFirstResponder(OVGrowingTextView& view, bool isFirstResponder) = 0;
};

class OVGrowingTextView : public plat::RichTextView {
public:
    static constexpr double kMinimumBoxHeight = 33;
    static constexpr double kMaximumBoxHeight = 300;

    explicit OVGrowingTextView(plat::Rect frame = {}) : plat::RichTextView(frame) {}

    // Makes the view and runs its set-up (initialize) once.
    template <typename T = OVGrowingTextView, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto view = std::make_shared<T>(std::forward<Args>(args)...);
        view->initialize();
        return view;
    }
    // The one set-up step; subclasses may replace it.
    virtual void initialize();

    const std::shared_ptr<OVGrowingTextViewDelegate>& growingDelegate() const { return growingDelegate_; }
    void setGrowingDelegate(std::shared_ptr<OVGrowingTextViewDelegate> d) { growingDelegate_ = std::move(d); }
    const std::shared_ptr<OVView>& containerView() const { return containerView_; }
    const std::shared_ptr<OVScrollView>& scrollView() const { return scrollView_; }

    int32_t mode() const { return mode_; }
    // 1: multi-line; any other value: newline commands are ignored.
    void setMode(int32_t mode);
    bool heightTracksTextView() const { return heightTracksTextView_; }
    bool disableAnimation() const { return disableAnimation_; }
    void setDisableAnimation(bool flag) { disableAnimation_ = flag; }
    uint64_t lastHeight() const { return lastHeight_; }
    const std::optional<plat::AttributedString>& placeholderTextAttributedString() const { return placeholder_; }
    void setPlaceholderTextAttributedString(std::optional<plat::AttributedString> text) { placeholder_ = std::move(text); }
    void setPlaceholderString(const std::string& text);
    // Recorded for owners; nothing in the view cuts the text at it.
    int32_t limit() const { return limit_; }
    void setLimit(int32_t limit) { limit_ = limit; }
    // Room kept free at the box's right edge (a button drawn over it): the text wraps before it.
    void setTextRightInset(double inset);
    // Whether the scroll view may bounce vertically (the document is taller than it).
    bool verticalScrollElasticityAllowed() const { return elasticityAllowed_; }

    // The re-measure step: runs after every user edit; owners run it after
    // setting the text or the box's frame in code.
    void textDidChange();
    std::string stringValue() const { return string(); }
    int numberOfLines() const;

    static bool isEnterEvent(const plat::Event& e);
    static bool isCommandEnterEvent(const plat::Event& e);
    static bool isControlEnterEvent(const plat::Event& e);

    void keyDown(const plat::Event& e) override;
    void insertNewline() override;
    bool textViewDoCommandBySelector(const std::string&) override { return false; }
    void didChangeText() override { textDidChange(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    plat::Point textContainerOrigin() const override;
    void drawRect(const plat::Rect& dirty) override;
    // Moving the view by its origin is ignored; only its size follows.
    void setFrame(const plat::Rect& frame) override;

private:
    void drawBorder();
    void placeScrollViewInsideBorder();
    void settle(double boxHeight, double measured, bool animated);

    std::shared_ptr<OVGrowingTextViewDelegate> growingDelegate_;
    std::shared_ptr<OVView> containerView_;
    std::shared_ptr<OVScrollView> scrollView_;
    int32_t mode_ = 0;
    bool heightTracksTextView_ = true;
    bool disableAnimation_ = false;
    uint64_t lastHeight_ = 0;
    std::optional<plat::AttributedString> placeholder_;
    int32_t limit_ = 0;
    double textRightInset_ = 2;
    bool elasticityAllowed_ = false;
};

}  // namespace lumoro
