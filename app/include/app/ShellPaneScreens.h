#pragma once
// The panes' screens of the running program: the conversation screen of the
// chat screens behind the shell's `ConversationScreen`, the conversations
// tab's stand-in list of one-to-one summaries, and the placeholders for
// everything not built yet.

#include <functional>

#include "app/standins/PlaceholderPaneScreens.h"
#include "chat/ui/conversation/ConversationLinks.h"

namespace lumoro {

class sqlBase;
class ShellDirectory;

class ShellPaneScreens : public PlaceholderPaneScreens {
public:
    // `links` are the conversation screen's; `store` and `directory` feed
    // the conversations list (none: the shared store, no directory).
    ShellPaneScreens(ConversationLinks links, sqlBase* store, ShellDirectory* directory)
        : links_(std::move(links)), store_(store), directory_(directory) {}

    std::shared_ptr<plat::View> makeList(PaneList list, plat::Rect frame) override;
    std::shared_ptr<ConversationScreen> makeConversation(plat::Rect frame) override;

private:
    ConversationLinks links_;
    sqlBase* store_;
    ShellDirectory* directory_;
};

}  // namespace lumoro
