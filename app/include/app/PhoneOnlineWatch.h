#pragma once
// Whether the phone is online: the primary SIP account registered and the
// service's push connection up. It listens on a notification centre for the
// telephony service's SIPREGISTRATIONSTATE and the push channel's opening
// and loss, and tells its watchers on the main thread whenever the answer,
// or the banner state it means, changes. Before the first news of either
// it claims nothing: a push channel that never opened is not "lost".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/ui/conversation/ConnectionStateSource.h"

namespace lumoro {

class NotificationCenter;

class PhoneOnlineWatch : public ConnectionStateSource {
public:
    enum class Sip { Unknown, Registering, Registered, Unregistered };
    enum class Push { Unknown, Open, Lost };

    static std::shared_ptr<PhoneOnlineWatch> make(NotificationCenter& center);
    ~PhoneOnlineWatch() override;

    // Main thread.
    bool isOffline() const;
    int32_t bannerState() const override;
    std::shared_ptr<void> watch(std::function<void()> changed) override;
    Sip sip() const { return sip_; }
    Push push() const { return push_; }

private:
    explicit PhoneOnlineWatch(NotificationCenter& center) : center_(center) {}
    void observe();
    void note(Sip sip, Push push);
    std::string describe() const;

    NotificationCenter& center_;
    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
    Sip sip_ = Sip::Unknown;
    Push push_ = Push::Unknown;
    std::vector<std::weak_ptr<std::function<void()>>> watchers_;
};

}  // namespace lumoro
