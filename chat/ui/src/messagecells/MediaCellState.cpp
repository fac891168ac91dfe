/*
 * Reduces a message's sending, delivery and download progress to the one state a media cell shows,
 * and fades that cell's button in or out. The two functions are independent; the fade keeps its
 * count in a number the caller owns.
 */
#include "chat/ui/messagecells/MediaCellState.h"

#include "chat/engine/SenderItem.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/View.h"

namespace lumoro::media_cell {

// The order decides: the sender's state comes first, then the delivery, then a download, and the
// file's presence counts only when none of them settles it. A failed send still reads as Sending,
// and a paused download as Downloading.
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

void fadeButton(const std::shared_ptr<plat::View>& cell, plat::View& button, double alpha, uint64_t& fades,
                std::function<bool()> keepHidden) {
    // Each call takes a new number, so the delayed step of an earlier fade finds another count and
    // leaves the button to the latest fade.
    const uint64_t fade = ++fades;
    button.setHidden(false);
    button.setAlphaValue(alpha);
    std::weak_ptr<plat::View> weak = cell;
    plat::dispatchMainAfter(kButtonFadeSeconds, [weak, &button, &fades, fade, alpha, keepHidden] {
        // The cell holds the button and the count: both live while it does.
        auto alive = weak.lock();
        if (!alive || fades != fade) return;
        button.setHidden(alpha == 0 || (keepHidden && keepHidden()));
    });
    if (keepHidden && keepHidden()) button.setHidden(true);
}

}  // namespace lumoro::media_cell
