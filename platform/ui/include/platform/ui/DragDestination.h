#pragma once
// A view as the target of drags from other programs (a file manager's files,
// an image): registered for the kinds it takes, it hears the drag entering,
// leaving and dropping through its destination. A drag the view answers with
// no operation goes on to the views inside it that are registered too.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DraggingInfo.h"
#include "platform/ui/View.h"

namespace plat {

class Window;

class DragDestination {
public:
    virtual ~DragDestination() = default;
    virtual DragOperation draggingEntered(const DraggingInfo& drag) = 0;
    virtual void draggingExited() {}
    // True when the drop was taken.
    virtual bool performDragOperation(const DraggingInfo& drag) { return false; }
    virtual void draggingEnded() {}
};

// `types`: the kinds of DraggingInfo the view takes. The destination is held
// weakly; a destination gone leaves the view deaf to drags.
void registerForDraggedTypes(View& view, std::vector<std::string> types, std::weak_ptr<DragDestination> destination);

namespace synth {
// Files dragged from another program over the point of the window (in window
// coordinates), and dropped there when `drop`; true when a view took the drop.
bool dragFiles(Window& window, Point inWindow, const std::vector<std::string>& paths, bool drop);
}  // namespace synth

}  // namespace plat
