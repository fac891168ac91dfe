#pragma once
// The typing line: the view of the typing row at the bottom of the list.
// It shows who is typing in the open conversation; until typing notices
// are read it stays empty.

#include <memory>
#include <string>

#include "schema/Schema.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class MessageTypingView : public OVView {
public:
    using OVView::OVView;
    void setDialog(std::shared_ptr<TL_conversation> dialog) { dialog_ = std::move(dialog); }
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }
    // Whether a typing text shows.
    bool isActive() const { return !text_.empty(); }
    void setText(std::string text);
    void drawRect(const plat::Rect& dirty) override;

private:
    std::shared_ptr<TL_conversation> dialog_;
    std::string text_;
};

}  // namespace lumoro
