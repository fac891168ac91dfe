#pragma once
// The profile pages' text-edit row: one line of editable Helvetica 22 text
// at (8, 8), spanning the row less 10 points, over a #E6E6E6 bottom line.
// Callers set the field's action, next key view and font directly.

#include <memory>

#include "uikit/views/OVView.h"

namespace lumoro {

class OVTextField;

class UserInfoShortTextEditView : public OVView {
public:
    using OVView::OVView;
    void initialize() override;
    void drawRect(const plat::Rect& dirty) override;
    const std::shared_ptr<OVTextField>& textView() const { return textView_; }
    void setTextView(std::shared_ptr<OVTextField> field) { textView_ = std::move(field); }

private:
    std::shared_ptr<OVTextField> textView_;
};

}  // namespace lumoro
