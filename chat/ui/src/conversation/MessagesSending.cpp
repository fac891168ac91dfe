/*
 * Hands a cell's requests to the screen for as long as it exists; afterwards they do nothing, and
 * the selection test answers false.
 */
#include "MessagesSending.h"

#include "chat/ui/conversation/MessagesViewController.h"
#include "platform/ui/WindowOrdering.h"

namespace lumoro {

void MessagesSending::resendItem(const MessageTableItemPtr& item) {
    if (auto screen = screen_.lock()) screen->resendItem(item);
}

void MessagesSending::deleteMessageOfItem(const MessageTableItemPtr& item) {
    if (auto screen = screen_.lock()) screen->deleteFailedItem(item);
}

plat::Window* MessagesSending::alertWindow() {
    // The main window comes first and the screen's own window is the fallback; the result is null
    // when there is neither, so callers must allow for that.
    if (plat::Window* main = plat::mainWindow()) return main;
    auto screen = screen_.lock();
    return screen && screen->view() ? screen->view()->window() : nullptr;
}

void MessagesSending::downloadDocumentOfItem(const MessageTableItemPtr& item) {
    if (auto screen = screen_.lock()) screen->downloadDocumentOfItem(item);
}

bool MessagesSending::inSelectionMode() const {
    auto screen = screen_.lock();
    return screen && screen->state() == MessagesViewController::kStateSelection;
}

}  // namespace lumoro
