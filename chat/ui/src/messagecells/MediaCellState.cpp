#include "chat/ui/messagecells/MediaCellState.h"

#include "chat/engine/SenderItem.h"
#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro::media_cell {

int32_t stateOf(const MessageTableItem& item, bool filePresent) {
    if (const auto& sender = item.messageSender()) {
        switch (sender->state()) {
            case SenderItem::kReady:
            case SenderItem::kSending:
            case SenderItem::kFailed: return Sending;
            case SenderItem::kCancelled: return Cancelled;
            default: break;
        }
    }
    const auto delivery = item.delivery();
    if (delivery == MessageTableItem::Delivery::Sending || delivery == MessageTableItem::Delivery::Failed)
        return Sending;
    if (const auto& download = item.downloadItem()) {
        switch (download->downloadState()) {
            case DownloadItem::Downloading:
            case DownloadItem::Paused: return Downloading;
            case DownloadItem::Cancelled: return Cancelled;
            default: break;
        }
    }
    return filePresent ? Present : Absent;
}

}  // namespace lumoro::media_cell
