#pragma once
// The call screens' way into the shell: the connection banner of the right
// pane's conversation screen (the one on screen when the call ends). Before
// the main window exists, or while the pane has no conversation screen, the
// state is only logged. Main thread only.

#include "calls/CallScreenLinks.h"

namespace lumoro {

class RightPaneCallScreenShell : public CallScreenShell {
public:
    void setConnectionBannerState(int state) override;
};

}  // namespace lumoro
