#pragma once
// The content of the toolbar's dial pad popover: it makes the dial pad in
// its view and closes or clears it on request. A new controller and pad are
// made for every opening (openDialpadPopover), so the pad always starts
// empty, with no last call and its tones loaded anew. Main thread only.

#include <memory>

#include "calls/CallScreenLinks.h"
#include "calls/DialpadView.h"
#include "uikit/screens/OVViewController.h"

namespace plat {
class View;
}

namespace lumoro {

class OVPopover;

class ShowDailPadToolbarViewController : public OVViewController {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 420;

    ShowDailPadToolbarViewController(plat::Rect frame, CallScreenContext context, CallScreenLinks links = CallScreenLinks::unlinked(),
                                     DialpadLinks dialpad = {});
    ~ShowDailPadToolbarViewController() override;

    // The base view, with the dial pad over its bounds.
    void loadView() override;
    // Shown, the pad's number field takes the keyboard.
    void viewDidAppear(bool animated) override;
    void close();
    void clear();

    const std::shared_ptr<DialpadView>& dailpadView();

private:
    CallScreenContext context_;
    CallScreenLinks links_;
    DialpadLinks dialpad_;
    std::shared_ptr<DialpadView> dailpadView_;
};

// Opens the dial pad below `anchor` (the toolbar item): a new controller of
// 320 by 420 points in a new transient popover, cleared, then shown. The
// caller keeps the popover while it wants the pad.
std::shared_ptr<OVPopover> openDialpadPopover(plat::View& anchor, CallScreenContext context,
                                              CallScreenLinks links = CallScreenLinks::unlinked(), DialpadLinks dialpad = {});

}  // namespace lumoro
