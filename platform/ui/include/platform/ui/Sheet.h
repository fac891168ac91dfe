#pragma once
// Sheets: a window attached to the top of a parent window, blocking input
// to that parent (and only to it) until the sheet ends. One sheet per
// parent at a time; a sheet may carry one of its own, which ends with it.
#include <functional>

namespace plat {

class Window;

class Sheet {
public:
    using DidEnd = std::function<void(long returnCode)>;

    // Attaches and shows `sheet` centred under the top edge of `parent`;
    // refused (false) when the parent already has a sheet or `sheet` is
    // already one. `didEnd` runs when the sheet ends; it orders the sheet out.
    static bool begin(Window& parent, Window& sheet, DidEnd didEnd);
    // Detaches the sheet and runs its end handler with `returnCode`; a sheet
    // it carries ends first, with ModalSession::kModalAbort.
    // A parent that goes away ends its sheet with ModalSession::kModalAbort.
    static void end(Window& sheet, long returnCode);

    static Window* attachedSheet(const Window& parent);
    static Window* parentOf(const Window& sheet);
};

}  // namespace plat
