#include "chat/ui/dialogs/SummaryContent.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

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
    dialog.content = lumMessage::contentOf(message).value_or("");
    return dialog.content;
}

}  // namespace lumoro
