#pragma once
// The mark beside the toolbar's agent status that says the phone is
// offline: a red "Offline" tag, shown while PhoneOnlineWatch says so (no
// SIP registration, or the service connection down) and hidden again as
// soon as the phone is back. The agent status beside it stays the service's.

#include <memory>

#include "uikit/views/OVView.h"

namespace lumoro {

class PhoneOnlineWatch;

class PhoneOfflineMark : public OVView {
public:
    static constexpr double kWidth = 44;
    static constexpr double kHeight = 17;
    static constexpr const char* kText = "Offline";

    // Follows `watch` for as long as the mark lives.
    PhoneOfflineMark(plat::Rect frame, std::shared_ptr<PhoneOnlineWatch> watch);
    void initialize() override;
    void drawRect(const plat::Rect& dirty) override;

    // The tag's fill.
    static plat::Color fillColor();

private:
    void follow();

    std::shared_ptr<PhoneOnlineWatch> watch_;
    std::shared_ptr<void> watching_;
};

}  // namespace lumoro
