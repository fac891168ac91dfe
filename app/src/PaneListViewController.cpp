/*
 * Puts one of the lists into a standard pane: loadView takes the list from the screen source, and
 * screenKind reports the matching kind from the same list_ value.
 */
#include "app/PaneListViewController.h"

namespace lumoro {

PaneListViewController::PaneListViewController(plat::Rect frame, PaneScreenSource& screens, PaneList list)
    : StandartViewController(frame, screens), list_(list) {}

void PaneListViewController::loadView() {
    StandartViewController::loadView();
    const plat::Rect box = view()->bounds();
    // The base loads first because the view's bounds size the list; the header's height is left
    // free.
    setMainView(screens().makeList(list_, {0, 0, box.width(), box.height() - kHeaderHeight}));
}

OVScreenKind PaneListViewController::screenKind() const {
    switch (list_) {
        case PaneList::Contacts: return OVScreenKind::Contacts;
        case PaneList::Dialogs: return OVScreenKind::DialogList;
        case PaneList::CallHistory: return OVScreenKind::CallList;
    }
    return OVScreenKind::Other;
}

}  // namespace lumoro
