#pragma once
// One of the left pane's three list screens (contacts, conversations, call
// history): the column of StandartViewController with the list the
// screen source makes for it below the header.

#include "app/StandartViewController.h"

namespace lumoro {

class PaneListViewController : public StandartViewController {
public:
    PaneListViewController(plat::Rect frame, PaneScreenSource& screens, PaneList list);
    void loadView() override;
    OVScreenKind screenKind() const override;
    PaneList list() const { return list_; }

private:
    PaneList list_;
};

}  // namespace lumoro
