#pragma once
// What a login chain drives of the screen or window that runs it: the busy
// and idle states, the keyboard focus, the typed texts, failures shown to
// the user and the end of a successful login. Every call comes on the main
// thread; the chain holds its host weakly and goes on without it.

#include <string>

namespace lumoro {

// Why an attempt stopped, for the host to show.
enum class LoginFailure {
    EmptyFields,         // a field is empty
    LookupFailed,        // the data-centre lookup failed and no saved domain helps
    NoDomain,            // the lookup offered no usable domain
    Unreachable,         // the service did not answer the token request
    ProvisioningUnreachable,  // the service did not answer the provisioning request
    Refused,             // the service refused the name or password
    MalformedReply,      // a reply without what the step needs
};

class LoginChainHost {
public:
    virtual ~LoginChainHost() = default;
    // Busy: the indicator turns and the login button is disabled. Idle: the
    // indicator stops, the button is enabled again.
    virtual void loginChainBusy() = 0;
    virtual void loginChainIdle() = 0;
    virtual void focusUserNameField() = 0;
    // Both fields give up the keyboard focus.
    virtual void resignFieldFocus() = 0;
    // The fields' texts as typed (the chain itself carries them trimmed).
    virtual std::string userNameFieldText() = 0;
    virtual std::string passwordFieldText() = 0;
    virtual void showLoginFailure(LoginFailure failure) = 0;
    // Provisioning succeeded on an account of this machine: the main window
    // takes over from the login window.
    virtual void loginSucceeded() = 0;
};

}  // namespace lumoro
