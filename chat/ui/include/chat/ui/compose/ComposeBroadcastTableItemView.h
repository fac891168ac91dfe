#pragma once
// The row of one broadcast list, 66 points high: the table avatar, the
// list's dialog title at (68, 33), its members' names at (68, 15), the
// creation date 20 points from the right edge; title and names are cut to
// the row width minus 88, and a line in #E4E4E4 runs under the texts.
// Background #F5F5F5 while selected, white otherwise.

#include <memory>

#include "uikit/lists/OVRowView.h"

namespace lumoro {

class ComposeBroadcastTableItem;
class OVAvatarImageView;
class OVNameTextField;
class OVTextField;

class ComposeBroadcastTableItemView : public OVRowView {
public:
    static constexpr double kRowHeight = 66;
    static constexpr double kTextsLeft = 68;
    static constexpr double kDateRightMargin = 20;
    static constexpr double kTextsMargin = 88;

    using OVRowView::OVRowView;
    void initialize() override;
    void setFrame(const plat::Rect& frame) override;
    void setItem(const OVRowItemPtr& item, bool selected) override;
    void redrawRow() override;
    void drawRect(const plat::Rect& dirty) override;

    const std::shared_ptr<OVNameTextField>& titleTextField() const { return titleTextField_; }
    const std::shared_ptr<OVTextField>& descField() const { return descField_; }
    const std::shared_ptr<OVTextField>& dateTextField() const { return dateTextField_; }
    const std::shared_ptr<OVAvatarImageView>& avatarImageView() const { return avatarImageView_; }

private:
    std::shared_ptr<ComposeBroadcastTableItem> broadcastItem() const;
    void fitTexts();

    std::shared_ptr<OVNameTextField> titleTextField_;
    std::shared_ptr<OVTextField> descField_, dateTextField_;
    std::shared_ptr<OVAvatarImageView> avatarImageView_;
};

}  // namespace lumoro
