#pragma once
// The image button of the view package: one background image per state
// (normal, hover, pressed, selected, selected and hover; a state without one
// falls back to the normal image), an integer tag, and handlers per event:
// press (the mouse button goes down inside) and click (it is released inside
// after a press, or a click from code). It takes the keyboard focus: Space,
// Return and Enter press and then click it, and a ring marks it while it has
// the focus.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "uikit/menus/OVLayerControl.h"

namespace lumoro {

class OVImageButton : public OVLayerControl {
public:
    enum class State { Normal, Hover, Pressed, Selected, SelectedHover };
    using Handler = std::function<void(OVImageButton& sender)>;

    explicit OVImageButton(plat::Rect frame = {});

    void setBackgroundImage(plat::ImagePtr image, State state);
    // The image set for the state, or null.
    plat::ImagePtr backgroundImage(State state) const;
    // The state shown now: pressed wins, then selected (with hover), then hover.
    State currentState() const;
    // The image drawn now (the normal one when the state has none).
    plat::ImagePtr currentImage() const;

    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    void addPressHandler(Handler handler) { pressHandlers_.push_back(std::move(handler)); }
    void addClickHandler(Handler handler) { clickHandlers_.push_back(std::move(handler)); }
    void removeAllHandlers();
    size_t pressHandlerCount() const { return pressHandlers_.size(); }
    size_t clickHandlerCount() const { return clickHandlers_.size(); }

    // Run the press or click handlers as the mouse would.
    void press();
    void click();
    // What the keyboard does: press, then click.
    void activate();
    // Whether the last activation came from the keyboard (true until the next mouse press).
    bool activatedByKeyboard() const { return byKeyboard_; }

    bool acceptsFirstResponder() const override { return isEnabled() && !isHidden(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool hasKeyFocus() const { return focused_; }

    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void keyDown(const plat::Event& e) override;
    void handleStateChange() override { setNeedsDisplay(true); }
    void drawRect(const plat::Rect& dirty) override;

private:
    static void run(const std::vector<Handler>& handlers, OVImageButton& sender);

    std::map<State, plat::ImagePtr> images_;
    long tag_ = 0;
    std::vector<Handler> pressHandlers_;
    std::vector<Handler> clickHandlers_;
    bool pressedInside_ = false;
    bool focused_ = false;
    bool byKeyboard_ = false;
};

}  // namespace lumoro
