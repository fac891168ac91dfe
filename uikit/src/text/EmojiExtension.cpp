#include "uikit/text/EmojiExtension.h"

#include <map>

#include "platform/core/Log.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/EmojiPicker.h"

namespace lumoro {

namespace {

struct KeptPopover {
    std::weak_ptr<plat::View> view;
    std::shared_ptr<OVPopover> popover;
};

// The popover of each text view, by the view; entries of gone views are dropped.
std::map<const plat::RichTextView*, KeptPopover>& keptPopovers() {
    static std::map<const plat::RichTextView*, KeptPopover> kept;
    for (auto it = kept.begin(); it != kept.end();) it = it->second.view.expired() ? kept.erase(it) : std::next(it);
    return kept;
}

}  // namespace

std::shared_ptr<OVPopover> EmojiExtension::emojiPopover(const plat::RichTextView& view) {
    auto& kept = keptPopovers();
    auto found = kept.find(&view);
    return found == kept.end() ? nullptr : found->second.popover;
}

void EmojiExtension::showEmoji(plat::RichTextView& view) {
    std::shared_ptr<EmojiPicker> picker = EmojiPicker::instance();
    std::shared_ptr<OVViewController> content = picker ? picker->viewController() : nullptr;
    if (!content) {
        LUM_LOG_ERROR("no emoji picker is installed");
        return;
    }
    std::weak_ptr<plat::View> weakView = view.weak_from_this();
    picker->setInsertEmoji([weakView](const std::string& emoji) {
        if (auto target = std::dynamic_pointer_cast<plat::RichTextView>(weakView.lock())) target->insertText(emoji);
    });
    std::shared_ptr<OVPopover> popover = emojiPopover(view);
    if (popover && popover->isShown()) return;
    // The picker's screen lives in one popover at a time: another view's
    // popover that still holds it is closed, and this view's is made again
    // when the screen has moved on.
    if (auto previous = content->popover(); previous && previous != popover && previous->isShown()) previous->close();
    if (!popover || content->popover() != popover) popover = OVPopover::make(content);
    keptPopovers()[&view] = {weakView, popover};
    plat::Rect caret = view.firstRectForCharacterRange(view.selectedRange());
    // An empty text lays out no line: the left end of the view stands in.
    if (caret.isEmpty()) caret = plat::Rect(0, 0, 1, view.bounds().height());
    popover->showRelativeToRect(caret, view, plat::RectEdge::MinY);
    picker->showPopovers();
    LUM_LOG_INFO("the emoji picker opens at the insertion point of a text view");
}

}  // namespace lumoro
