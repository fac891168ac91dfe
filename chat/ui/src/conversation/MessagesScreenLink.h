#pragma once
// The screen as its history loaders see it: their delegate and their screen.
// It holds the screen weakly, so a loader does not keep the screen alive,
// and carries the screen's calls to it (item builders on the stage queue,
// the rest on the main queue).

#include <memory>

#include "chat/store/HistoryScreen.h"
#include "chat/store/MessagesDelegate.h"

namespace lumoro {

class MessagesViewController;

class MessagesScreenLink : public MessagesDelegate, public HistoryScreen {
public:
    explicit MessagesScreenLink(std::weak_ptr<MessagesViewController> screen) : screen_(std::move(screen)) {}

    void receivedMessage(const HistoryItemPtr& item, int32_t position, bool itsSelf) override;
    void deleteMessages(const std::vector<int32_t>& ids) override;
    void flushMessages() override;
    void receivedMessageList(const HistoryItems& items, HistoryRange range, bool itsSelf) override;
    void didAddIgnoredMessages(const HistoryItems& items) override;

    HistoryItems messageTableItemsFromMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages) override;
    HistoryItems messageTableItemsFromMessages1(const std::vector<lumMessage>& messages) override;
    std::optional<std::string> conferenceGroupUuid(const TL_conversation& conversation) const override;
    void updateLoading() override;

private:
    std::weak_ptr<MessagesViewController> screen_;
};

}  // namespace lumoro
