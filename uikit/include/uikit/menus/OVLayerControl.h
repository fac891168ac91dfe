#pragma once
// A layer-backed control with hovered, highlighted, selected and enabled
// states. It tracks the mouse over itself, calls handleStateChange() after
// every change of a state, and sends actions per control event to the
// targets registered for it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/TrackingArea.h"
#include "uikit/views/OVView.h"

namespace lumoro {

namespace OVControlEvent {
constexpr unsigned MouseEntered = 64;
constexpr unsigned MouseExited = 128;
constexpr unsigned LeftMouseUpInside = 0x4000;
}  // namespace OVControlEvent

class OVLayerControl : public OVView {
public:
    using Action = std::function<void(OVLayerControl& sender)>;

    explicit OVLayerControl(plat::Rect frame = {});

    bool isHovered() const { return hovered_; }
    void setHovered(bool hovered);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Runs `action` for every event in `events` (a mask of OVControlEvent).
    // `owner`, when given, is held weakly: the action stops once it is gone.
    void addTarget(unsigned events, Action action, std::weak_ptr<void> owner = {});
    void removeAllTargets();
    void sendActionsForControlEvents(unsigned events);

    virtual void handleStateChange() {}

    void updateTrackingAreas() override;
    void mouseEntered(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;

private:
    struct Target {
        unsigned events;
        Action action;
        std::weak_ptr<void> owner;
        bool owned;
    };
    void changeState(bool& state, bool value);

    bool hovered_ = false;
    bool highlighted_ = false;
    bool selected_ = false;
    bool enabled_ = true;
    std::vector<Target> targets_;
    plat::TrackingAreaPtr trackingArea_;
};

}  // namespace lumoro
