#pragma once
// The compose flow that starts a secret chat: the picker lists its users
// without check marks (limit 0), the title is "Compose.SecretChat" without
// a counter and there is no Done title, so Done stays off. One chosen
// person starts the secret chat with that person's chat user through the
// chat engine, the picker working until the engine answers; leaving the
// picker ends the working state. Main thread only.

#include "conference/compose/ComposeAction.h"

namespace lumoro {

class ComposeActionSecretChatBehavior : public ComposeActionBehavior {
public:
    using ComposeActionBehavior::ComposeActionBehavior;

    void composeDidChangeSelected() override;
    void composeDidCancel() override;
    std::string doneTitle() const override { return {}; }
    plat::AttributedString centerTitle() const override;
    size_t limit() const override { return 0; }

private:
    void endRequest() const;
};

}  // namespace lumoro
