#pragma once
// The jump-to-bottom badge of the message list: a 44-point square with the
// down arrow, wider by the text of the count of new messages while that is
// not 0. A left click released inside it hides it and runs its callback.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "uikit/views/OVView.h"

namespace lumoro {

class OVBottomScrollView : public OVView {
public:
    static constexpr double kSize = 44;
    using OVView::OVView;
    void initialize() override;

    int32_t messagesCount() const { return messagesCount_; }
    void setMessagesCount(int32_t count);
    // The count's text; none while the count is 0.
    const std::optional<std::string>& messagesCountText() const { return countText_; }
    static double textWidth(const std::string& text);
    // Hiding also clears the count and fits the size.
    void setHidden(bool hidden);
    void sizeToFit() override;
    void setCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    const std::function<void()>& callback() const { return callback_; }
    void clickHandler();

    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    int32_t messagesCount_ = 0;
    std::optional<std::string> countText_;
    std::function<void()> callback_;
    bool pressed_ = false;
};

}  // namespace lumoro
