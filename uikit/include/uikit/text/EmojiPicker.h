#pragma once
// What the text fields need of the emoji picker, which the conversation
// screen provides: the one picker of the process, the screen it shows, the
// callback it runs with each emoji the user picks, and which of its bottom
// tabs to open.

#include <functional>
#include <memory>
#include <string>

namespace lumoro {

class OVViewController;

class EmojiPicker {
public:
    using InsertEmoji = std::function<void(const std::string& emoji)>;
    using Maker = std::function<std::shared_ptr<EmojiPicker>()>;
    // The picker's bottom tabs, first to last.
    enum class Tab { RecentlyUsed = 0, All = 1 };

    virtual ~EmojiPicker() = default;

    // The screen shown inside the popover.
    virtual std::shared_ptr<OVViewController> viewController() = 0;
    virtual void setInsertEmoji(InsertEmoji callback) = 0;
    // Whether the user has picked emoji before, so that a recent list exists.
    virtual bool hasRecentlyUsedEmoji() const = 0;
    virtual void selectBottomTab(Tab tab) = 0;

    // Opens the recently used emoji when there are any, else all of them.
    void showPopovers();

    // The one picker of the process, made by the installed maker on first
    // use; none while no maker is installed.
    static std::shared_ptr<EmojiPicker> instance();
    // Installing a maker drops a picker made by an earlier one.
    static void setMaker(Maker maker);
};

}  // namespace lumoro
