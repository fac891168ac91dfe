#pragma once
// The toolbar's agent-status button: a drawn control with a title and a
// title colour per control state (normal, hovered, highlighted), the title
// centred. What a click does is a target of the control's mouse-up-inside
// event.

#include <map>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "uikit/menus/OVLayerControl.h"

namespace lumoro {

class AgentStatusButton : public OVLayerControl {
public:
    enum State { Normal = 0, Hovered = 1, Highlighted = 2 };

    using OVLayerControl::OVLayerControl;

    // The title of a state; other states fall back to the normal one.
    std::string titleForState(int state) const;
    void setTitleForState(const std::string& title, int state);
    plat::Color titleColorForState(int state) const;
    void setTitleColorForState(plat::Color color, int state);

    void handleStateChange() override { setNeedsDisplay(true); }
    // Tab reaches it; Return or Space act as a click.
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    int currentState() const;
    std::map<int, std::string> titles_;
    std::map<int, plat::Color> colors_;
};

}  // namespace lumoro
