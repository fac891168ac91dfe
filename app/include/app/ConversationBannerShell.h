#pragma once
// The call screens' link to the connection banner of the main window's one
// conversation screen (the right pane's): a call that ends sets it to
// "Connecting.Updated", which hides it a second later.

#include "calls/CallScreenLinks.h"

namespace lumoro {

class ConversationBannerShell : public CallScreenShell {
public:
    void setConnectionBannerState(int state) override;
};

}  // namespace lumoro
