#pragma once
// The emoji additions of every text view: the process's one emoji picker in
// a popover at the view's insertion point, the chosen emoji inserted there.
// Each view keeps its own popover while it lives; the picker is shared, so
// the last view that showed it receives the emoji.

#include <memory>

#include "platform/ui/RichTextView.h"

namespace lumoro {

class OVPopover;

namespace EmojiExtension {

// Opens the picker for `view`; nothing more while its popover is shown.
void showEmoji(plat::RichTextView& view);
// The view's popover, or none before it first showed the picker.
std::shared_ptr<OVPopover> emojiPopover(const plat::RichTextView& view);

}  // namespace EmojiExtension
}  // namespace lumoro
