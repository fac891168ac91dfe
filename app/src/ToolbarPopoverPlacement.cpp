/*
 * Gives each toolbar popover its content size, its pane and the rectangle it opens against.
 */
#include "app/ToolbarPopoverPlacement.h"

namespace lumoro {

ToolbarPopoverPlacement toolbarPopoverPlacement(ToolbarPopoverKind kind) {
    switch (kind) {
        case ToolbarPopoverKind::LocalCamera: return {{320, 230}, true};
        case ToolbarPopoverKind::Dialpad: return {{320, 420}, true};
        case ToolbarPopoverKind::MeetingKey: return {{320, 100}, true};
        case ToolbarPopoverKind::UserInfo: return {{300, 350}, false};
    }
    return {};
}

// For a pane 800 wide and 600 high with bounds starting at 0,0, LocalCamera gets x = 400 - 352 =
// 48 and UserInfo x = -(400 - 22) = -378. Both get y = 600 + 10 = 610, and the rectangle keeps the
// pane's full size.
plat::Rect toolbarPopoverRect(ToolbarPopoverKind kind, plat::Rect anchorBounds, plat::Size anchorFrameSize) {
    const double half = anchorFrameSize.width / 2;
    double x = anchorBounds.minX();
    switch (kind) {
        case ToolbarPopoverKind::LocalCamera: x += half - 352; break;
        case ToolbarPopoverKind::Dialpad: x += half - 312; break;
        case ToolbarPopoverKind::MeetingKey: x += half - 272; break;
        case ToolbarPopoverKind::UserInfo: x -= half - 22; break;
    }
    const double y = anchorBounds.minY() + anchorFrameSize.height + 10;
    return {x, y, anchorBounds.width(), anchorBounds.height()};
}

}  // namespace lumoro
