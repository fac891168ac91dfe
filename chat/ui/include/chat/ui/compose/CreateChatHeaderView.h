#pragma once
// Row 0 of the group-creation screen: a round avatar with the name's first
// letter (the placeholder's while the name is empty) and the group-name
// input over its underline. Every edit is told to the screen
// (updateCompose); Return asks it to finish. Names are plain text: line
// breaks and other control characters are dropped and a name is cut at
// `kMaxNameLength` characters.

#include <cstddef>
#include <memory>
#include <string>

#include "conference/compose/CreateConferenceHeaderView.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

class ComposeChatCreateViewController;

// The item of the header row; its hash, 0, names it in the table.
class CreateChatHeaderItem : public OVRowItem {
public:
    uint64_t hash() override { return 0; }
};

class CreateChatHeaderView : public OVRowView {
public:
    static constexpr double kHeight = 100;
    static constexpr size_t kMaxNameLength = 64;

    using OVRowView::OVRowView;
    void initialize() override;

    // Reads the input (cleaning it first), shows the initial and tells the screen.
    void setName();
    void drawRect(const plat::Rect& dirty) override;
    void mouseDown(const plat::Event&) override {}

    // The typed name, cleaned.
    const std::string& title() const { return title_; }
    const std::shared_ptr<ConferenceNameInput>& textView() const { return textView_; }
    const std::shared_ptr<OVTextField>& nameField() const { return nameField_; }
    void setController(const std::shared_ptr<ComposeChatCreateViewController>& controller) { controller_ = controller; }

    // A name as the header keeps it: no control characters, at most maxLength characters.
    static std::string cleanName(const std::string& typed, size_t maxLength = kMaxNameLength);

private:
    std::shared_ptr<ConferenceNameInput> textView_;
    std::shared_ptr<OVTextField> nameField_;
    std::shared_ptr<OVView> avatar_;
    std::string title_;
    std::weak_ptr<ComposeChatCreateViewController> controller_;
};

}  // namespace lumoro
