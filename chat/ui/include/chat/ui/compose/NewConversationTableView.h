#pragma once
// The list of new-conversation rows: the kit's table as it is. No screen of
// this system makes one.

#include "uikit/lists/OVTableView.h"

namespace lumoro {

class NewConversationTableView : public OVTableView {
public:
    using OVTableView::OVTableView;
};

}  // namespace lumoro
