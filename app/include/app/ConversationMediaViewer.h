#pragma once
// The program's viewer of message media: a photo, video or document cell
// opens the conversation viewer (OVMediaController) on its message, with the
// other media of the open conversation to page through. The viewer's
// Forward opens the forward panel for that one message (the viewer then
// closes), its Delete deletes the message as the conversation screen's
// delete does (the viewer then drops the item).
// Main thread only.

#include <memory>

#include "chat/ui/messagecells/MessageMediaViewer.h"
#include "media/viewer/OVPreviewItem.h"

namespace lumoro {

class MessagesViewController;

class ConversationMediaViewer : public MessageMediaViewer {
public:
    // Installs the viewer for the cells and the conversation viewer's Forward and Delete.
    static void install();
    // View > Show Media: the current viewer's list again.
    static void showAgain();

    void show(const std::shared_ptr<MessageTableItem>& item, const std::filesystem::path& file) override;

    // The preview item of a list item's message, or none (no media of a
    // viewable kind, or its file is not there).
    static OVPreviewItemPtr previewItemOf(const MessageTableItem& item);

private:
    static MessagesViewController* conversationScreen();
    // Picks the list item of `item` alone in the conversation screen; none when it is not listed.
    static std::shared_ptr<MessageTableItem> pickAlone(MessagesViewController& screen, const OVPreviewItem& item);
    static void forward(const OVPreviewItemPtr& item);
    static void deleteMessage(const OVPreviewItemPtr& item);
};

}  // namespace lumoro
