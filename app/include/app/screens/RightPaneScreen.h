#pragma once
// One of the right pane's information and compose screens as the pane
// drives it: it is handed what it shows (a user, a chat, a broadcast list,
// a conversation's shared media, a compose flow, a secret chat's key) and
// answers what it shows now.

#include <cstdint>
#include <memory>

#include "uikit/screens/OVViewController.h"

namespace lumoro {

// What a screen shows: the id of a user, chat, broadcast list, secret chat
// or conversation peer, and for a compose screen its flow (compared by
// identity).
struct PaneSubject {
    int32_t id = 0;
    std::shared_ptr<const void> object;
    bool operator==(const PaneSubject&) const = default;
};

class RightPaneScreen : public OVViewController {
public:
    using OVViewController::OVViewController;
    virtual void setSubject(const PaneSubject& subject) = 0;
    virtual const PaneSubject& subject() const = 0;
};

}  // namespace lumoro
