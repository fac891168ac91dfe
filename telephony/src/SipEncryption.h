#pragma once
// Whether SIP runs in clear in place of the TLS proxy the provisioning
// lists (it could not be reached when the agent was set up), told to the
// screens, and the TLS proxy tried again at each re-registration while so.

namespace lumoro {

class phoneCallCenter;

namespace sip_encryption {

// The agent was set up (`unencrypted`: over a proxy in clear while a TLS
// one is listed) or torn down (false). Posts SIPENCRYPTIONCHANGED on a
// change. Main thread.
void note(phoneCallCenter& center, bool unencrypted);
// Held through a set-up, which tears the running agent down first: tells
// the state the set-up ends in once (as it was, unless endsIn says), not
// the moments between; its first registration is not a re-registration.
class SetUpTelling {
public:
    explicit SetUpTelling(phoneCallCenter& center);
    ~SetUpTelling();
    SetUpTelling(const SetUpTelling&) = delete;
    SetUpTelling& operator=(const SetUpTelling&) = delete;
    // The agent is set up, over a proxy in clear while a TLS one is listed or not.
    void endsIn(bool unencrypted) { unencrypted_ = unencrypted; }

private:
    phoneCallCenter& center_;
    bool unencrypted_;
};
// The primary account's registration was answered 200 and is in force;
// while SIP runs in clear, every one after the set-up's first starts the
// agent again, TLS proxy first, unless a call is live. Main thread.
void registered(phoneCallCenter& center);

}  // namespace sip_encryption
}  // namespace lumoro
