#pragma once
// A table filling a controller's view, in a scroll view with a vertical
// scroller that follows the view's size: the camera and desktop pickers' list.

#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace lumoro {

struct ScrolledTable {
    std::shared_ptr<plat::TableView> table;
    std::shared_ptr<plat::ScrollView> scroll;
};

inline ScrolledTable addScrolledTable(plat::View& host) {
    const plat::Rect bounds = host.bounds();
    ScrolledTable made;
    made.table = std::make_shared<plat::TableView>(plat::Rect{0, 0, bounds.size.width, bounds.size.height});
    made.scroll = std::make_shared<plat::ScrollView>(bounds);
    made.scroll->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    made.scroll->setHasVerticalScroller(true);
    made.scroll->setDocumentView(made.table);
    host.addSubview(made.scroll);
    return made;
}

}  // namespace lumoro
