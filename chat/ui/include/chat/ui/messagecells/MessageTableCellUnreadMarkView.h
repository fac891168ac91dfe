#pragma once
// The unread mark's row: a light grey bar with the mark's text. Five
// seconds after it is given a mark it asks its screen to delete that mark
// (the one it was given, even when the cell shows another item by then).

#include <functional>
#include <memory>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class MessageTableCellUnreadMarkView : public OVView {
public:
    static constexpr double kRemovalSeconds = 5;

    using OVView::OVView;
    void initialize() override;

    void setItem(const MessageTableItemPtr& item);
    const MessageTableItemPtr& item() const { return item_; }
    // What deletes an item from the list (the screen's deleteItem).
    void setDeleteItem(std::function<void(const MessageTableItemPtr&)> remove) { delete_ = std::move(remove); }
    const std::shared_ptr<OVTextField>& textField() const { return textField_; }
    void setFrame(const plat::Rect& frame) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    MessageTableItemPtr item_;
    std::shared_ptr<OVTextField> textField_;
    std::function<void(const MessageTableItemPtr&)> delete_;
};

}  // namespace lumoro
