#pragma once
// The row of one chat member, 56 points high, not flipped: a 44-point
// avatar at (180, 3), the name at (236, 26), the status line at (236, 7)
// ("Account.Online" in #1D80CC, else the last-seen text in #AEAEAE), the
// remove button ("kick") 10 points above the bottom and 34 from the right
// edge, shown only when the item offers it. While the item is busy the row
// is greyed: avatar and button at half opacity, the button disabled. On
// table row 1 it also draws the item's two count texts ending at x 160.

#include <memory>

#include "uikit/lists/OVRowView.h"

namespace lumoro {

class ChatParticipantItem;
class OVButton;
class OVTextField;

class ChatParticipantRowView : public OVRowView {
public:
    static constexpr double kRowHeight = 56;
    static constexpr double kCountsRight = 160;

    using OVRowView::OVRowView;
    void initialize() override;
    void setFrame(const plat::Rect& frame) override;
    void setItem(const OVRowItemPtr& item, bool selected) override;
    void redrawRow() override;
    void drawRect(const plat::Rect& dirty) override;

    // The remove button's press: the row greys and the panel is told.
    void kickPressed();
    void setBlocked(bool blocked);
    bool isBlocked() const { return blocked_; }
    // True when this row draws count texts (it is table row 1 with texts).
    bool drawsCounts() const;

    const std::shared_ptr<OVView>& avatarImageView() const { return avatar_; }
    const std::shared_ptr<OVTextField>& nameTextField() const { return name_; }
    const std::shared_ptr<OVTextField>& statusTextField() const { return status_; }
    const std::shared_ptr<OVButton>& kickButton() const { return kick_; }
    std::shared_ptr<ChatParticipantItem> participant() const;

private:
    void layout();
    std::shared_ptr<OVView> avatar_;
    std::shared_ptr<OVTextField> name_, status_;
    std::shared_ptr<OVButton> kick_;
    bool blocked_ = false;
};

}  // namespace lumoro
