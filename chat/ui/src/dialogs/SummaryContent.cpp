#include "chat/ui/dialogs/SummaryContent.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "foundation/LocalizedStringTable.h"
#include "store/lumMessage.h"

namespace lumoro {

namespace {
struct KeptMessage {
    std::weak_ptr<TL_conversation> dialog;
    std::string message;
};
std::mutex gKeptMutex;
// By the dialog's address; entries whose dialog is gone are swept once the
// map has doubled since the last sweep.
std::unordered_map<const TL_conversation*, KeptMessage> gKept;
size_t gKeptSweepAt = 64;
}  // namespace

// A voice message, a picture or a file carries its file's name or its
// sender's number as content: the row names the kind instead.
std::optional<std::string> mediaKindText(int32_t messageType) {
    switch (messageType) {
    case 1: return LocalizedStringTable::lookup("ChatMedia.Audio");
    case 2: return LocalizedStringTable::lookup("ChatMedia.Photo");
    case 3: return LocalizedStringTable::lookup("ChatMedia.File");
    default: return std::nullopt;
    }
}

void attachSummaryContent(const std::shared_ptr<TL_conversation>& dialog, std::string message) {
    if (!dialog) return;
    std::lock_guard lock(gKeptMutex);
    if (gKept.size() >= gKeptSweepAt) {
        std::erase_if(gKept, [](const auto& entry) { return entry.second.dialog.expired(); });
        gKeptSweepAt = std::max<size_t>(64, gKept.size() * 2);
    }
    gKept[dialog.get()] = {dialog, std::move(message)};
}

std::string lastContentOf(TL_conversation& dialog) {
    std::string message;
    {
        std::lock_guard lock(gKeptMutex);
        const auto found = gKept.find(&dialog);
        if (found == gKept.end()) return dialog.content;
        // A dialog made at the address of one that is gone is not that one.
        const bool same = found->second.dialog.lock().get() == &dialog;
        if (same) message = std::move(found->second.message);
        gKept.erase(found);
        if (!same) return dialog.content;
    }
    int32_t type = 0;
    const std::optional<std::string> content = lumMessage::contentOf(message, &type);
    dialog.content = mediaKindText(type).value_or(content.value_or(""));
    return dialog.content;
}

}  // namespace lumoro
