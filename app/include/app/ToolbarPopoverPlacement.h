#pragma once
// Where the toolbar's popovers open: each kind's content size, the pane it
// is shown against and the positioning rectangle, built from that pane's
// bounds and frame size (y: above the pane by 10 points; x: shifted per
// kind from the pane's middle). The popover opens on the rectangle's
// minimum-y edge.

#include "platform/ui/Geometry.h"

namespace lumoro {

enum class ToolbarPopoverKind { LocalCamera, Dialpad, MeetingKey, UserInfo };

struct ToolbarPopoverPlacement {
    plat::Size contentSize;
    bool againstRightPane = true;  // else the left pane
};

ToolbarPopoverPlacement toolbarPopoverPlacement(ToolbarPopoverKind kind);

// The rectangle of the anchor pane's view the popover is shown against.
plat::Rect toolbarPopoverRect(ToolbarPopoverKind kind, plat::Rect anchorBounds, plat::Size anchorFrameSize);

}  // namespace lumoro
