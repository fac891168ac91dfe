#pragma once
// The red unread badge of the conversations tab: a capsule 22 points high
// and at least 22 wide (text width + 14) with the count in white-ish bold.

#include <string>

#include "platform/ui/GraphicsContext.h"
#include "uikit/views/OVView.h"

namespace lumoro {

// The badge's text style, built once for the process.
const plat::TextAttributes& attributes();

class ChatTabView : public OVView {
public:
    static constexpr double kHeight = 22;
    static constexpr double kTextPadding = 14;

    using OVView::OVView;

    const std::string& unreadCount() const { return unreadCount_; }
    // The text's measured size, each side rounded up to a whole point.
    plat::Size undreadSize() const { return undreadSize_; }
    void setUnreadCount(const std::string& text);
    void draw();
    void drawRect(const plat::Rect& dirty) override;

private:
    std::string unreadCount_;
    plat::Size undreadSize_;
};

}  // namespace lumoro
