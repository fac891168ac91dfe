#pragma once
// A member row of the conference creation screen: the member's picture, name
// and number, read-only (a click neither toggles nor selects it).

#include <memory>

#include "uikit/lists/OVRowView.h"

namespace lumoro {

class SelectedUserRowView1 : public OVRowView {
public:
    static constexpr const char* kIdentifier = "AcceptUser";
    static constexpr double kHeight = 60;

    using OVRowView::OVRowView;
    void setItem(const OVRowItemPtr& item, bool selected) override;
    void mouseDown(const plat::Event&) override {}
    bool isEditable() const { return false; }
    void drawRect(const plat::Rect& dirty) override;

private:
    plat::ImagePtr picture_;
};

}  // namespace lumoro
