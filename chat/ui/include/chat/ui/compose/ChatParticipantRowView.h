#pragma once
// The row of one chat member, 56 points high, not flipped: a 44-point
// avatar at (180, 3), the name at (236, 26) as the user's chat-information
// title draws it (#222222, Helvetica 12.5), the status line at (236, 7)
// ("Account.Online" in #1D80CC, else the last-seen text in #AEAEAE), the
// remove button ("kick") 10 points above the bottom and 34 from the right
// edge, shown only when the item offers it. While the item is busy the row
// is greyed: avatar and button at half opacity, the name and the status
// line in their selected-row colours, the button disabled. On table row 1
// it also draws the item's two count texts ending at x 160.
//
// Lists of members run to thousands of rows, rebuilt at every status
// change: the row draws its avatar and texts itself rather than placing a
// view for each, and makes its remove button only once it shows one. The
// status line is a status field the row holds and draws, bound to the
// row's user at every redraw: it follows the user's status events
// ("USER_STATUS") itself, so the line changes with no rebuild of the list.

#include <memory>
#include <string>

#include "chat/ui/messagelist/OVStatusTextField.h"
#include "platform/ui/Color.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

class ChatParticipantItem;
class OVButton;

class ChatParticipantRowView : public OVRowView, public OVStatusTextFieldProtocol {
public:
    static constexpr double kRowHeight = 56;
    static constexpr double kCountsRight = 160;

    using OVRowView::OVRowView;
    ~ChatParticipantRowView() override;
    void initialize() override;
    void setFrame(const plat::Rect& frame) override;
    void redrawRow() override;
    void drawRect(const plat::Rect& dirty) override;

    // The remove button's press: the row greys and the panel is told.
    void kickPressed();
    void setBlocked(bool blocked);
    bool isBlocked() const { return blocked_; }
    // True when this row draws count texts (it is table row 1 with texts).
    bool drawsCounts() const;

    // What the row draws: each text in its frame (cut at the frame's edge).
    const std::string& nameText() const { return name_; }
    std::string statusText() const;
    plat::Color nameColor() const;
    // The colour the status line's text is drawn in now.
    plat::Color statusColor() const;
    const std::shared_ptr<OVStatusTextField>& statusTextField() const { return statusField_; }
    // The status line took a new text: fitted to it (within its frame) and drawn again.
    void OVStatusTextFieldDidChanged(OVStatusTextField& field) override;
    plat::Rect nameFrame() const;
    plat::Rect statusFrame() const;
    static plat::Rect avatarFrame();
    double avatarAlpha() const { return blocked_ ? 0.5 : 1; }
    // The remove button once this view has shown one (none before), and
    // whether it shows now.
    const std::shared_ptr<OVButton>& kickButton() const { return kick_; }
    bool showsKickButton() const;
    std::shared_ptr<ChatParticipantItem> participant() const;

private:
    void layout();
    void showKickButton(bool shown);
    void makeKickButton();
    void applyBlockedToKick();
    double textWidth() const;

    void placeStatusField();

    const plat::TextStyle& nameStyle() const;

    std::string name_;
    // The user's chat-information title the name is drawn after (kept by the user).
    std::shared_ptr<OVMutableAttributedString> nameTitle_;
    std::shared_ptr<OVStatusTextField> statusField_;
    std::shared_ptr<OVButton> kick_;
    bool blocked_ = false;
    bool binding_ = false;
};

}  // namespace lumoro
