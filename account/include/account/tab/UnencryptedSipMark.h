#pragma once
// The mark shown while SIP runs in clear in place of the TLS proxy the
// provisioning lists: "Not encrypted", white on red, for as long as it
// lasts (the telephony service's SIPENCRYPTIONCHANGED); hidden otherwise.
// The toolbar has one beside the agent status, the account tab another.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace lumoro {

class OVTextField;

class UnencryptedSipMark : public std::enable_shared_from_this<UnencryptedSipMark> {
public:
    static constexpr int kRed = 196, kGreen = 43, kBlue = 43;

    // `unencryptedNow` answers the state when the mark is made; `place`
    // names where it is for the log ("toolbar", "account tab").
    static std::shared_ptr<UnencryptedSipMark> make(plat::Rect frame, const std::string& place,
                                                    std::function<bool()> unencryptedNow);
    ~UnencryptedSipMark();

    const std::shared_ptr<OVTextField>& view() const { return view_; }
    bool shown() const { return shown_; }
    void show(bool unencrypted);
    // Told after each change of shown() (to make room for the mark).
    void setShownChanged(std::function<void(bool shown)> changed) { shownChanged_ = std::move(changed); }

private:
    UnencryptedSipMark() = default;
    std::shared_ptr<OVTextField> view_;
    std::string place_;
    bool shown_ = false;
    std::function<void(bool)> shownChanged_;
};

}  // namespace lumoro
