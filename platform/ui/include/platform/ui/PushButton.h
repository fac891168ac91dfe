#pragma once
// A system push button: a rounded bezel drawn by the desktop's widget style,
// a title (plain, in the style's own font and colour, or attributed), and an
// action that runs when the mouse button is released over the button.
// Dragging off the button while pressed cancels the click, as usual.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/InterfaceLoading.h"
#include "platform/ui/View.h"

namespace plat {

class PushButton : public Control, public InterfaceLoadable {
public:
    using Action = std::function<void()>;

    explicit PushButton(Rect frame = {});

    const std::string& title() const { return title_; }
    // A plain title: drawn in the style's font and text colour. Drops an
    // attributed title set earlier.
    void setTitle(std::string title);
    // Set only when a caller gave one; otherwise the plain title is drawn.
    const std::optional<AttributedString>& attributedTitle() const { return attributedTitle_; }
    // Also makes the plain title the attributed one's text.
    void setAttributedTitle(const AttributedString& title);
    // What is drawn: the attributed title, or the plain title in the
    // style's font and colour, centred.
    AttributedString effectiveTitle() const;

    const Font& font() const { return font_; }
    void setFont(const Font& font);

    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action as a click would (nothing while disabled).
    void performClick();
    bool isHighlighted() const { return highlighted_; }

    void mouseDown(const Event& e) override;
    void mouseDragged(const Event& e) override;
    void mouseUp(const Event& e) override;

    // The style's size for the title, at least the usual button height.
    void sizeToFit() override;
    void drawRect(const Rect& dirty) override;

private:
    bool containsWindowPoint(Point inWindow) const;
    void setHighlighted(bool flag);

    std::string title_;
    std::optional<AttributedString> attributedTitle_;
    Font font_ = Font::systemFont(13);
    Action action_;
    bool tracking_ = false;
    bool highlighted_ = false;
};

}  // namespace plat
