#pragma once
// What the phone sign-up views ask of the screen that drives them. Every
// request comes on the main thread with the view's own data left for the
// controller to read back (the number, the code).

namespace lumoro {

class SignUpLoginController {
public:
    virtual ~SignUpLoginController() = default;
    // Enter in the number field: ask the service for a code.
    virtual void getSMSCode() = 0;
    // The number row's edit button: back to editing the number.
    virtual void performBackEditAnimation(float duration) = 0;
    // A complete code, or Enter in the code field.
    virtual void signIn() = 0;
    // A click on the notice's "send by SMS" link.
    virtual void sendSmsCode() = 0;
    // The notice's countdown ran out.
    virtual void sendCallRequest() = 0;
};

}  // namespace lumoro
