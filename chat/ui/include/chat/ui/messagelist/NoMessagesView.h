#pragma once
// The placeholder of an empty or loading conversation: "Conversation.NoMessages"
// centred in a 230-point column, or for a secret chat an introduction (a
// heading and four explanations, each led by a lock bullet); a spinner
// takes the text's place while the history loads.

#include <memory>

#include "platform/ui/Spinner.h"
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
    // The introduction of secret chats for the stored conversation.
    plat::AttributedString buildSecretString() const;
    const plat::AttributedString& secret() const { return secret_; }
    const std::shared_ptr<plat::TextField>& field() const { return label_; }
    const std::shared_ptr<plat::Spinner>& progress() const { return progress_; }
    // Hiding or showing rebuilds the text first.
    void setHidden(bool hidden);
    void setFrame(const plat::Rect& frame) override;

private:
    void place();
    std::shared_ptr<TL_conversation> conversation_;
    std::shared_ptr<plat::TextField> label_;
    std::shared_ptr<plat::Spinner> progress_;
    plat::AttributedString secret_;
    bool loading_ = false;
};

}  // namespace lumoro
