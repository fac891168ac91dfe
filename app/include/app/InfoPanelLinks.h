#pragma once
// The information panels' links in the running program: the right pane
// (a member's page, going back, a conversation under the photo filter),
// the left pane's popover, in-app links; `takeRightView` puts each new
// right navigation view on the screen that shows the panel.

#include <functional>
#include <memory>

#include "chat/ui/conversation/ChatInfoLinks.h"

namespace lumoro {

ChatInfoLinks paneInfoLinks(std::function<void(const std::shared_ptr<OVView>&)> takeRightView);

}  // namespace lumoro
