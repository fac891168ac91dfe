#pragma once
// The keyboard order of a form: Tab moves to the next control that can take
// the focus (shown and enabled), Shift-Tab to the text field before (any
// control before where the form has no other field), wrapping at both ends.
// Views are held weakly; the form owns them.

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace lumoro {

class KeyViewLoop {
public:
    void setViews(std::vector<std::shared_ptr<plat::View>> views);
    // Focuses the control after (or before) `from` in the loop; false when
    // no other control can take the focus.
    bool advance(const plat::View* from, bool backwards) const;
    // Focuses `view` in its window; a text field gets all its text selected.
    static bool focus(plat::View* view);

private:
    std::vector<std::weak_ptr<plat::View>> views_;
};

}  // namespace lumoro
