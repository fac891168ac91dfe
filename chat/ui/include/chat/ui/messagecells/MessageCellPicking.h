#pragma once
// What a message cell tells the list about picking: a press on its check
// zone (or anywhere on it while check boxes show), the pointer dragged with
// the button down, the button released. The pick state itself (which items
// are picked, where the drag began) is the list's; the cell only reports.

#include "platform/ui/Geometry.h"

namespace lumoro {

class MessageTableCellContainerView;

class MessageCellPicking {
public:
    virtual ~MessageCellPicking() = default;
    virtual void pickPressed(MessageTableCellContainerView& cell) = 0;
    virtual void pickDragged(plat::Point inWindow) = 0;
    virtual void pickReleased() = 0;
};

}  // namespace lumoro
