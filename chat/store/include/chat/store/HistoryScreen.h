#pragma once
// What a history loader asks of the conversation screen that owns it: the
// list items of messages, the conference of a conference dialog, and a
// refresh of its loading indicator. The item builders run on the chat stage
// queue; `updateLoading` on the main queue.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/store/HistoryFilterClass.h"
#include "schema/Schema.h"

namespace lumoro {

class HistoryScreen {
public:
    virtual ~HistoryScreen() = default;
    // The items of schema messages, in the order the list shows them.
    virtual HistoryItems messageTableItemsFromMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages) = 0;
    // The items of messages of the service's own format.
    virtual HistoryItems messageTableItemsFromMessages1(const std::vector<lumMessage>& messages) = 0;
    // The group UUID of the conference a conference dialog stands for.
    virtual std::optional<std::string> conferenceGroupUuid(const TL_conversation& conversation) const = 0;
    // The loader's processing flag changed.
    virtual void updateLoading() = 0;
};

}  // namespace lumoro
