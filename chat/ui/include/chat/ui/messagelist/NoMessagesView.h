#pragma once
// The placeholder of an empty or loading conversation: "Conversation.NoMessages"
// centred in a 230-point column, or a spinner while the history loads.

#include <memory>

#include "platform/ui/TextField.h"
#include "schema/Schema.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class NoMessagesView : public OVView {
public:
    static constexpr double kTextWidth = 230;
    using OVView::OVView;
    void initialize() override;

    void setConversation(std::shared_ptr<TL_conversation> conversation);
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    // The text shown (empty while loading).
    std::string text() const;
    void setFrame(const plat::Rect& frame) override;

private:
    void place();
    std::shared_ptr<TL_conversation> conversation_;
    std::shared_ptr<plat::TextField> label_;
    bool loading_ = false;
};

}  // namespace lumoro
