/*
 * Keeps one shared emoji picker, built by an installed maker when it is first asked for, and
 * chooses the tab it opens on.
 */
#include "uikit/text/EmojiPicker.h"

namespace lumoro {

namespace {

// Main thread only, like every view of the kit.
struct Shared {
    EmojiPicker::Maker maker;
    std::shared_ptr<EmojiPicker> picker;
};

Shared& shared() {
    static Shared instance;
    return instance;
}

}  // namespace

void EmojiPicker::showPopovers() { selectBottomTab(hasRecentlyUsedEmoji() ? Tab::RecentlyUsed : Tab::All); }

std::shared_ptr<EmojiPicker> EmojiPicker::instance() {
    Shared& s = shared();
    // Without a maker the result is null. A maker that returns null is tried again on the next
    // request.
    if (!s.picker && s.maker) s.picker = s.maker();
    return s.picker;
}

void EmojiPicker::setMaker(Maker maker) {
    Shared& s = shared();
    s.maker = std::move(maker);
    // Drops the picker built by the previous maker, so the next request uses the new one.
    s.picker.reset();
}

}  // namespace lumoro
